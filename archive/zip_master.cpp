/*
 * Lists an archive's files as soon as its name is set, and later passes an extraction request to
 * the engine library. ExtractFiles loads an engine if none is there, Extract checks it and fills
 * the request, and while exec runs the engine calls back into Callback, which gathers reports and
 * asks the host for passwords. Those callbacks also let the host handle window messages, so public
 * methods can be entered again during an extraction; busy and cancel exist for that.
 */
#include "archive/zip_master.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/archive_platform.h"
#include "archive/engine_library.h"
#include "archive/engine_search.h"
#include "archive/extraction_report.h"
#include "archive/zip_master_texts.h"
#include "engine/unzdll.h"
#include "zip/zip_directory.h"

namespace texts = zip_master_texts;
namespace platform = archive_platform;

namespace {

uint32_t OptionBit(ExtrOption option) {
  switch (option) {
    case ExtrOption::ExtrDirNames:
      return UNZ_OPT_DIR_NAMES;
    case ExtrOption::ExtrOverWrite:
      return UNZ_OPT_OVERWRITE;
    case ExtrOption::ExtrFreshen:
      return UNZ_OPT_FRESHEN;
    case ExtrOption::ExtrUpdate:
      return UNZ_OPT_UPDATE;
    case ExtrOption::ExtrTest:
      return UNZ_OPT_TEST;
  }
  // A value outside the enum sets no bit, so AddExtrOption changes nothing and HasExtrOption
  // answers false.
  return 0;
}

// Runs its function on every way out of a scope.
template <typename F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(std::move(f)) {}
  ~OnExit() { f_(); }
  // A copy would run the function a second time.
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F f_;
};

}  // namespace

struct TZipMaster::Impl {
  explicit Impl(ArchiveHost& h) : host(h) {}

  ArchiveHost& host;
  std::string zip_file_name;
  std::string dll_directory;
  std::string extr_base_dir;
  // UNZ_OPT_* bits. They are only added to, and stay set for later extractions.
  uint32_t options = 0;
  std::vector<std::string> fspecs;
  std::vector<std::string> names;  // of the file entries only
  int extracted_count = 0;
  bool busy = false;
  // Read at the end of each answered callback. ExtractFiles clears it before and after its work,
  // so a cancel requested while nothing runs has no effect.
  bool cancel = false;

  std::unique_ptr<EngineLibrary> engine;
  std::string engine_file;

  ExtractionReport report;
  bool callback_failed = false;  // the window side failed inside a callback; reported once the engine returned

  void Report(const std::string& text) { host.ShowMessage(text); }

  void ReadDirectory() {
    // Cleared before the test, so a missing archive does not keep the list of the one before it.
    names.clear();
    if (!platform::IsFile(zip_file_name)) return;  // a missing archive lists nothing, silently
    zipfmt::Directory dir;
    {
      host.SetBusyCursor(true);
      // The scope ends before any report is shown, so no message box opens under the hourglass.
      OnExit cursor([this] { host.SetBusyCursor(false); });
      dir = zipfmt::ReadDirectory(platform::EnginePath(zip_file_name));
    }
    // Runs whatever dir.error says: entries read before a fault are listed too.
    for (const auto& e : dir.entries)
      if (!e.is_directory) names.emplace_back(e.name);

    const std::string& name = zip_file_name;
    switch (dir.error) {
      case zipfmt::DirectoryError::None:
        break;
      case zipfmt::DirectoryError::CannotOpen:
        Report(texts::ArchiveCannotOpen(name));
        break;
      case zipfmt::DirectoryError::NoEndRecord:
        Report(texts::ArchiveNotZip(name));
        break;
      case zipfmt::DirectoryError::Damaged:
        Report(texts::ArchiveDamaged(name, platform::InstallerText(dir.error_detail)));
        break;
      case zipfmt::DirectoryError::OutOfMemory:
        Report(texts::ArchiveOutOfMemory(name));
        break;
    }
    // Independent of the error above, so one archive can bring up to three messages.
    if (dir.prefix_bytes > 0) Report(texts::ExtraDataInFront(name, dir.prefix_bytes));
    if (dir.trailing_bytes > 0) Report(texts::ExtraDataBehind(name, dir.trailing_bytes));
  }

  void Unload() {
    engine.reset();
    engine_file.clear();
  }

  // False when no library could be loaded.
  bool Load() {
    // Dropping the old engine first means a failed load leaves none behind, and engine_file stays
    // empty.
    Unload();
    const EngineSearch search = FindEngine(dll_directory, platform::FallbackEngineFolders());
    const std::string& file = search.file;
    if (file.empty()) {
      std::string searched;
      for (const auto& folder : search.searched) searched += (searched.empty() ? "" : ", ") + folder;
      Report(texts::EngineNotFound(kEngineFile, searched));
      return false;
    }
    const std::string path = platform::EnginePath(file);
    // A path that cannot be formed leaves engine null and ends in the same report as a failed
    // load.
    if (!path.empty()) engine = EngineLibrary::Load(path);
    if (!engine) {
      Report(texts::EngineLoadFailed(file));
      return false;
    }
    engine_file = file;
    // A missing entry point is reported but the library stays loaded; Extract later refuses to use
    // it.
    if (!engine->Exec()) Report(texts::EntryPointMissing(file, "UnzDllExec"));
    if (!engine->Version()) Report(texts::EntryPointMissing(file, "GetUnzDllVersion"));
    return true;
  }

  void Extract() {
    // A library that is not ours, cannot tell its version, or tells one we
    // do not know may read the request in another layout: it gets none. Not
    // even its version is asked before it has shown it is ours.
    if (!engine->SpeaksOurInterface()) {
      Report(texts::EngineForeign(engine_file));
      return;
    }
    const GetUnzDllVersionFn version = engine->Version();
    if (!version) {
      Report(texts::EngineVersionMissing(engine_file));
      return;
    }
    const int32_t v = version();
    // Just the major part must match; a different remainder of the version is accepted.
    if (UNZ_ENGINE_MAJOR(v) != UNZ_ENGINE_MAJOR(UNZ_ENGINE_VERSION)) {
      Report(texts::EngineVersionUnknown(engine_file, v));
      return;
    }
    const UnzDllExecFn exec = engine->Exec();
    if (!exec) {
      Report(texts::ExtractionFailed(zip_file_name));
      return;
    }

    const std::string archive = platform::EnginePath(zip_file_name);
    // If the chosen base is not an existing folder, files go to the current directory.
    const std::string base =
        platform::IsFolder(extr_base_dir) ? platform::EnginePath(extr_base_dir) : platform::CurrentFolder();
    std::vector<std::string> specs;
    for (const auto& s : fspecs) specs.push_back(platform::EngineText(s));
    // Pointers are taken only once specs has stopped growing, since a reallocation would leave
    // them dangling. specs, archive and base must all outlive the exec call.
    std::vector<const char*> spec_ptrs;
    for (const auto& s : specs) spec_ptrs.push_back(s.c_str());

    UnzRequest request{};
    request.size = sizeof request;
    request.version = UNZ_REQUEST_VERSION;
    request.archive_path = archive.c_str();
    request.fspecs = spec_ptrs.data();
    request.fspec_count = static_cast<uint32_t>(spec_ptrs.size());
    request.options = options;
    request.owner_window = host.OwnerWindow();
    request.callback = &Impl::Callback;
    // Callback is static and finds its way back to this object through the context.
    request.context = this;
    request.base_dir = base.c_str();
    request.password = nullptr;  // none given in advance

    // Reset only here, so a request refused above leaves ErrCode and Message as the previous
    // extraction set them.
    report = ExtractionReport();
    callback_failed = false;
    const int32_t n = exec(&request);
    // On failure extracted_count keeps the 0 that ExtractFiles gave it, and the gathered reports
    // are not shown.
    if (n < 0 || callback_failed) {
      callback_failed = false;
      Report(texts::ExtractionFailed(zip_file_name));
      return;
    }
    extracted_count = n;
    for (const std::string& text : report.Reports(zip_file_name)) Report(text);
  }

  // The answers of a component with no events assigned.
  int32_t Answer(UnzCallbackInfo& info) {
    switch (info.event) {
      case UNZ_EV_MESSAGE:
        report.NoteMessage(info.code, info.text);
        break;
      case UNZ_EV_PASSWORD: {
        // Without an entry name the prompt names the archive instead.
        const std::string entry = info.entry_name ? platform::InstallerText(info.entry_name) : zip_file_name;
        const auto typed = host.AskPassword(texts::PasswordPrompt(entry));
        if (typed && info.password && info.password_capacity > 0) {
          // Leaves room for the terminator: a capacity of 8 takes at most 7 bytes, and longer
          // input is cut.
          const size_t n = std::min<size_t>(typed->size(), info.password_capacity - 1);
          std::memcpy(info.password, typed->data(), n);
          info.password[n] = '\0';
          info.answer = UNZ_ANSWER_YES;
        } else {
          info.answer = UNZ_ANSWER_NO;
        }
        break;
      }
      case UNZ_EV_OVERWRITE:
        // Answered from the options; the user is not asked.
        info.answer = (options & UNZ_OPT_OVERWRITE) ? UNZ_ANSWER_YES : UNZ_ANSWER_NO;
        break;
      case UNZ_EV_CRC_ERROR:
        info.answer = UNZ_ANSWER_DEFAULT;
        break;
      case UNZ_EV_SKIPPED:
        report.NoteSkipped(info.code, info.entry_name, info.text);
        break;
      default:  // progress and comments are not shown
        break;
    }
    // Must come before cancel is read, so that a RequestCancel made while messages are handled
    // stops the engine at this very callback.
    host.ProcessMessages();
    return cancel ? UNZ_STOP : UNZ_CONTINUE;
  }

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* self = static_cast<Impl*>(context);
    // A structure smaller than ours would be read past its end, so its event is ignored and the
    // engine goes on.
    if (!info || info->size < sizeof(UnzCallbackInfo)) return UNZ_CONTINUE;
    // Nothing may unwind through the engine's C frames: a failure of the
    // window side stops the engine and is reported once it has returned.
    try {
      return self->Answer(*info);
    } catch (...) {
      self->callback_failed = true;
      return UNZ_STOP;
    }
  }
};

TZipMaster::TZipMaster(ArchiveHost& host) : impl_(std::make_unique<Impl>(host)) {}

// Here, where Impl is complete.
TZipMaster::~TZipMaster() = default;

void TZipMaster::SetZipFileName(const std::string& path) {
  impl_->zip_file_name = path;
  impl_->ReadDirectory();
}

void TZipMaster::SetDLLDirectory(const std::string& dir) {
  // An engine already loaded stays in use after a change of folder, until it is loaded again.
  if (dir == impl_->dll_directory) return;
  std::string value = dir;
  // FindEngine adds its own backslash, so "C:\Data\" is kept as "C:\Data".
  if (!value.empty() && value.back() == '\\') value.pop_back();
  impl_->dll_directory = value;
}

void TZipMaster::LoadExtractEngine() {
  // Reloading would unload the library whose code is running below us.
  if (impl_->busy) return;
  impl_->Load();
}

int TZipMaster::EntryCount() const { return impl_->zip_file_name.empty() ? 0 : static_cast<int>(impl_->names.size()); }

// The caller fills this list in place. ExtractFiles empties it once an engine is loaded, whether
// or not the extraction succeeds.
std::vector<std::string>& TZipMaster::FSpecArgs() { return impl_->fspecs; }

void TZipMaster::SetExtrBaseDir(const std::string& dir) { impl_->extr_base_dir = dir; }

void TZipMaster::AddExtrOption(ExtrOption option) { impl_->options |= OptionBit(option); }

void TZipMaster::ExtractFiles() {
  Impl& m = *impl_;
  // Zeroed before the early returns, so a call that extracts nothing does not show an older count.
  m.extracted_count = 0;
  if (!platform::IsFile(m.zip_file_name)) {
    m.Report(texts::ArchiveMissing(m.zip_file_name));
    return;
  }
  if (m.busy) return;  // called again from inside a callback's message processing
  m.busy = true;
  m.cancel = false;
  // An engine loaded beforehand through LoadExtractEngine is kept for further extractions; one
  // loaded here is unloaded at the end.
  const bool loaded_here = !m.engine;
  OnExit done([&m, loaded_here] {
    m.busy = false;
    m.cancel = false;
    if (loaded_here) m.Unload();
  });
  // When loading fails, the patterns remain for another try.
  if (loaded_here && !m.Load()) return;
  // The patterns belong to this request only once an engine takes it.
  OnExit release([&m] { m.fspecs.clear(); });
  m.Extract();
}

int TZipMaster::ExtractedCount() const { return impl_->extracted_count; }

void TZipMaster::RequestCancel() { impl_->cancel = true; }

const std::string& TZipMaster::ZipFileName() const { return impl_->zip_file_name; }

const std::string& TZipMaster::DLLDirectory() const { return impl_->dll_directory; }

const std::string& TZipMaster::ExtrBaseDir() const { return impl_->extr_base_dir; }

bool TZipMaster::HasExtrOption(ExtrOption option) const { return (impl_->options & OptionBit(option)) != 0; }

std::vector<std::string> TZipMaster::EntryNames() const { return impl_->names; }

int TZipMaster::ErrCode() const { return impl_->report.ErrCode(); }

const std::string& TZipMaster::Message() const { return impl_->report.Message(); }
