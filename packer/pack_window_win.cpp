/*
 * Runs the window in which an author picks a livery folder and packs it. The Pack button and a
 * folder dropped on the program end in the same step, which reads both path fields, lets Pack
 * write its report into a string and shows that as notes and a result. The place Pack fills in
 * then serves the buttons that open the folder and try the installer. Everything happens on one
 * thread, so the window does not react while a pack runs. The exit code goes through a pointer
 * into the function that runs the message loop, and so survives the form.
 */
#include <windows.h>
// After windows.h: the shell's headers need its types.
#include <shellapi.h>
#include <shobjidl.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "common/wide_text.h"
#include "install/livery_values.h"
#include "packer/pack_window.h"
#include "packer/pack_window_texts.h"
#include "packer/package_folder.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"

namespace fs = std::filesystem;
namespace texts = pack_window_texts;

namespace {

// Both messages are posted, not sent, so they are handled only when the message loop runs and the
// form is fully set up.
constexpr UINT kPackDropped = WM_APP + 40;
constexpr UINT kComeForward = WM_APP + 41;

std::wstring WideText(HWND hwnd) {
  // One character more than the length, for the closing null that GetWindowTextW writes; its
  // return value leaves the null out, so the resize cuts it off.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A single-line path field that tells of every change.
// The report's lines are UTF-8 (the author's values, the files' names); a
// line that is not, such as a path in the ANSI code page, is shown as that.
std::wstring ReportText(const std::string& text) {
  std::wstring wide;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::wstring shown = common::Widen(line, common::CodePage::Utf8, common::OnInvalid::Fail);
    if (shown.empty()) shown = common::Widen(line, common::CodePage::Ansi);
    wide += shown;
    // getline meets the end of the input only on a last line without a newline, so that line gets
    // none here either. A "\r" before the newline stays part of the line, which keeps the "\r\n"
    // pairs an edit control needs.
    if (!lines.eof()) wide += L'\n';
  }
  return wide;
}

// Windows sends EN_CHANGE for a single-line field also when the program sets its text. SetPath
// therefore calls OnChange just as typing does, and a handler that must tell the two apart needs a
// flag of its own.
class PathBox : public TextBox {
 public:
  explicit PathBox(const ControlArgs& args) : TextBox(TextBoxArgs{.control = args}) {}
  std::function<void()> OnChange;
  void Command(int code) override {
    if (code == EN_CHANGE && OnChange) OnChange();
  }
  fs::path Path() const { return fs::path(WideText(hwnd_)); }
  void SetPath(fs::path path) { SetWindowTextW(hwnd_, path.make_preferred().c_str()); }
};

// The system's folder picker; nothing when the author cancels it.
std::optional<fs::path> PickFolder(HWND owner, const wchar_t* title, const fs::path& start) {
  IFileOpenDialog* dialog = nullptr;
  // Works only after COM has been initialized on this thread, which RunPackWindow does before the
  // form is made.
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    ShowMessageBox(texts::NoPicker);
    return std::nullopt;
  }
  std::optional<fs::path> picked;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title);
  std::error_code ec;
  IShellItem* folder = nullptr;
  // The start folder is a convenience: if it is empty, gone or not a directory, the dialog opens
  // where it likes. The shell needs a full path, hence fs::absolute.
  if (!start.empty() && fs::is_directory(start, ec) &&
      SUCCEEDED(SHCreateItemFromParsingName(fs::absolute(start, ec).c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
    dialog->SetFolder(folder);
    folder->Release();
  }
  IShellItem* item = nullptr;
  // Show returns a failure code when the author cancels, so `picked` stays empty.
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      picked = fs::path(path);
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  return picked;
}

// The package name livery.cfg gives, or "" while it gives none usable.
std::string PackageName(const fs::path& livery) {
  std::error_code ec;
  const fs::path file = livery / std::string(kLiveryFileName);
  // This runs at every change of the livery field, so half-typed paths are normal and give no
  // message. A failing file_size returns the largest value there is and is turned away by the same
  // limit.
  if (livery.empty() || !fs::is_regular_file(file, ec) || fs::file_size(file, ec) > 60 * 1024) return {};
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string name = ReadLiveryValues(text).values.name;
  return PackageNameProblem(name).empty() ? name : std::string();
}

FormArgs WindowArgs() {
  FormArgs args;
  args.caption = texts::Caption;
  args.client_width = 560;
  args.client_height = 392;
  args.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  return args;
}

// The base form is built first, so Handle() is there for the controls, which are built in the
// order of their declaration. The events are connected in the constructor's body, when every
// control and flag exists.
class PackForm : public Form {
 public:
  PackForm()
      : Form(WindowArgs()),
        livery_label_(LabelArgs{.control = ChildAt(Handle(), {12, 12, 0, 13}, texts::LiveryLabel)}),
        livery_(ChildAt(Handle(), {12, 30, 440, 23})),
        browse_livery_(ButtonArgs{.control = ChildAt(Handle(), {460, 29, 88, 25}, texts::BrowseLivery)}),
        out_label_(LabelArgs{.control = ChildAt(Handle(), {12, 62, 0, 13}, texts::OutLabel)}),
        out_(ChildAt(Handle(), {12, 80, 440, 23})),
        browse_out_(ButtonArgs{.control = ChildAt(Handle(), {460, 79, 88, 25}, texts::BrowseOut)}),
        pack_(ButtonArgs{.control = ChildAt(Handle(), {460, 114, 88, 25}, texts::Pack)}),
        notes_label_(LabelArgs{.control = ChildAt(Handle(), {12, 126, 0, 13}, texts::NotesLabel)}),
        notes_(TextBoxArgs{.control = ChildAt(Handle(), {12, 144, 536, 150}),
                           .multi_line = true,
                           .read_only = true,
                           .vertical_scroll = true}),
        result_(TextBoxArgs{.control = ChildAt(Handle(), {12, 302, 536, 46}, texts::Start),
                            .multi_line = true,
                            .read_only = true,
                            .border = false,
                            .tab_stop = false}),
        open_(ButtonArgs{.control = ChildAt(Handle(), {12, 356, 160, 25}, texts::OpenOut)}),
        try_(ButtonArgs{.control = ChildAt(Handle(), {180, 356, 140, 25}, texts::Try)}),
        close_(ButtonArgs{.control = ChildAt(Handle(), {460, 356, 88, 25}, texts::Close)}) {
    open_.SetEnabled(false);
    try_.SetEnabled(false);
    SetDefaultButton(&pack_);
    SetCancelButton(&close_);
    livery_.OnChange = [this] { LiveryChanged(); };
    out_.OnChange = [this] {
      // Emptying the field by hand clears the flag, so the field follows the livery folder again
      // from its next change.
      if (!setting_out_) out_typed_ = !out_.Path().empty();
    };
    browse_livery_.OnClick = [this] {
      if (auto folder = PickFolder(Handle(), texts::PickLivery, livery_.Path())) livery_.SetPath(*folder);
    };
    browse_out_.OnClick = [this] {
      // With no output folder yet, the picker starts in the folder that holds the livery folder,
      // where the default package would go.
      const fs::path start = out_.Path().empty() ? livery_.Path().parent_path() : out_.Path();
      if (auto folder = PickFolder(Handle(), texts::PickOut, start)) out_.SetPath(*folder);
    };
    pack_.OnClick = [this] { PackNow(); };
    open_.OnClick = [this] {
      // A result above 32 is success.
      const auto opened = reinterpret_cast<INT_PTR>(
          ShellExecuteW(Handle(), L"open", place_.folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      if (opened <= 32) ShowMessageBox(texts::FolderNotOpened(place_.folder.string()));
    };
    try_.OnClick = [this] { StartTry(); };
    close_.OnClick = [this] { Close(); };
  }

  // Writes through `code`, so that pointer must be set before the call for the exit code to reach
  // the caller.
  void Refuse(const std::string& why) {
    *code = 2;
    Say("", why);
  }
  // SetPath fills the output field at once through LiveryChanged; the pack itself waits for the
  // message loop.
  void PackLater(const fs::path& livery) {
    livery_.SetPath(livery);
    PostMessageW(Handle(), kPackDropped, 0, 0);
  }
  KitFiles kit;
  int* code = &own_code_;  // the last pack's exit code, kept where it outlives the form

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    // The console Explorer made took the foreground, and went with it.
    if (msg == kComeForward) {
      SetForegroundWindow(Handle());
      return 0;
    }
    if (msg == kPackDropped) {
      Application::Get().Guard([this] { PackNow(); });
      return 0;
    }
    return Form::OnMessage(msg, wp, lp);
  }

 private:
  // The default output folder follows the livery folder until the author
  // types one of their own.
  void LiveryChanged() {
    if (out_typed_) return;
    const fs::path livery = livery_.Path();
    const std::string name = PackageName(livery);
    // EN_CHANGE arrives while the text is being set. Without the flag, the default written here
    // would count as typed, and the output field would stop following after the first livery.
    setting_out_ = true;
    if (name.empty()) {
      SetWindowTextW(out_.Handle(), L"");
    } else {
      out_.SetPath(DefaultOutFolder(livery, name));
    }
    setting_out_ = false;
  }

  void Say(const std::string& notes, const std::string& result) {
    SetWindowTextW(notes_.Handle(), ReportText(notes).c_str());
    SetWindowTextW(result_.Handle(), ReportText(result).c_str());
    // Painted at once, since PackNow goes on to pack on this thread and the message loop cannot
    // bring a paint message until it is done.
    UpdateWindow(Handle());
  }

  void PackNow() {
    open_.SetEnabled(false);
    try_.SetEnabled(false);
    // Forgets the last package, so a refused or failed pack leaves no old place behind.
    place_ = {};
    const fs::path livery = livery_.Path(), out = out_.Path();
    if (livery.empty()) {
      *code = 1;
      Say("", texts::NoLivery);
      return;
    }
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so another way of writing the kit's
    // path is caught too. An output folder that does not exist yet gives an error and false, and
    // passes.
    if (!out.empty() && fs::equivalent(out, kit.installer.parent_path(), ec)) {
      *code = 2;
      Say("", texts::KitFolder);
      return;
    }
    Say("", texts::Packing);
    std::ostringstream report;
    Application::Get().SetBusy(true);
    *code = Pack(livery, out, kit, report, &place_);
    Application::Get().SetBusy(false);
    // The lines the command line prints: the last is the result.
    std::string notes, line, last;
    std::istringstream lines(report.str());
    while (std::getline(lines, line)) {
      // `last` lags one line behind: for the lines A, B and C, the notes become A and B, and C is
      // left as the result.
      if (!last.empty()) notes += last + "\r\n";
      last = line;
    }
    Say(notes, last);
    open_.SetEnabled(*code == 0);
    try_.SetEnabled(*code == 0);
    if (*code == 0) {
      // Shows the folder really used without marking it as typed, so picking another livery still
      // changes it.
      setting_out_ = true;
      out_.SetPath(place_.folder);
      setting_out_ = false;
    }
  }

  // The installer in the try folder, started there as the user starts it.
  void StartTry() {
    // Must match the names Pack gives: for a package called Blue this is Blue-try, with
    // Blue-Install.exe inside.
    const fs::path folder = place_.folder / (place_.name + "-try");
    const fs::path program = folder / (place_.name + "-Install.exe");
    // CreateProcessW may write into its command line, so it gets a buffer of its own. The quotes
    // keep a path with spaces in one piece.
    std::wstring command = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                        &pi)) {
      ShowMessageBox(texts::TryNotStarted(program.string(), GetLastError()));
      return;
    }
    // Closing the handles does not end the installer; the window just does not wait for it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }

  Label livery_label_;
  PathBox livery_;
  Button browse_livery_;
  Label out_label_;
  PathBox out_;
  Button browse_out_;
  Button pack_;
  Label notes_label_;
  TextBox notes_;
  TextBox result_;
  Button open_;
  Button try_;
  Button close_;
  // out_typed_ is true while the output folder is the author's own; setting_out_ is true only
  // while the program itself writes that field.
  bool out_typed_ = false, setting_out_ = false;
  PackPlace place_;
  int own_code_ = 0;
};

}  // namespace

int RunPackWindow(const KitFiles& kit, const std::vector<fs::path>& dropped) {
  // The folder picker is a COM object of the shell.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  Application& app = Application::Get();
  app.Initialize(GetModuleHandleW(nullptr));
  PackForm* form = nullptr;
  app.CreateForm(form);
  int code = 0;
  if (form) {
    form->kit = kit;
    // Set before Refuse or any pack can run, so that their codes land in the variable returned
    // below.
    form->code = &code;
    PostMessageW(form->Handle(), kComeForward, 0, 0);
    // One dropped folder is packed at once, none leaves the window waiting, and several are
    // refused without reading any of them.
    if (dropped.size() == 1) form->PackLater(dropped[0]);
    if (dropped.size() > 1) form->Refuse(texts::ManyDropped(dropped.size()));
    app.Run();
  }
  // Only a successful CoInitializeEx may be balanced, and S_FALSE, for a thread already
  // initialized, counts as success.
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
