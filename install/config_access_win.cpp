// The configuration file through the Windows profile functions.
#include <windows.h>

#include <optional>
#include <string>

#include "common/temp_names.h"
#include "install/config_access.h"
#include "install/config_access_win.h"
#include "install/ini_file_io.h"
#include "install/ini_pending_writes.h"
#include "install/ini_text.h"
#include "install/replace_win.h"

namespace {

// The read area: 2047 characters and the closing zero.
constexpr DWORD kReadArea = 2048;

bool FlushToDisk(const std::string& name) {
  ini::Handle h(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(h.get()) != 0;
  return h.Close() && flushed;
}

// The copy the writes go into: kCopyPrefix, eight hexadecimal digits,
// kCopySuffix, beside the file. One left over was abandoned by a program
// that ended meanwhile and may be deleted.
constexpr char kCopyPrefix[] = "~cfg";
constexpr char kCopySuffix[] = ".tmp";

// A copy lives from the first key to the release, well under a minute; one
// this old belongs to no running installer. A younger one may be another
// installer's, working in the same folder right now.
constexpr ULONGLONG kLeftoverAge = 60ull * 10'000'000;  // 60 s in FILETIME units

ULONGLONG Ticks(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// The copies that a killed run left beside the file.
void RemoveLeftoverCopies(const std::string& folder) {
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const ULONGLONG now = Ticks(now_time);
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\" + kCopyPrefix + "*" + kCopySuffix).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        common::IsTempFileName(found.cFileName, kCopyPrefix, kCopySuffix) &&
        now - Ticks(found.ftLastWriteTime) > kLeftoverAge)
      DeleteFileA((folder + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

// A new copy holding bytes, under a name nobody else has; empty when none
// could be made.
std::string MakeCopy(const std::string& folder, const std::string& bytes) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string name = folder + "\\" + common::TempFileName(kCopyPrefix, common::NextTempNumber(), kCopySuffix);
    ini::Handle h(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    const bool written = ini::WriteAll(h.get(), bytes);
    if (h.Close() && written) return name;
    DeleteFileA(name.c_str());  // closed first: an open file is not deleted
    return {};
  }
  return {};
}

// The profile functions rewrite the whole file in place, truncating it
// first, so a program ended during a write (or a disk that fills up) would
// leave the file cut short or empty, and one ended between two keys half a
// section. The writes of one access therefore wait in a copy of the file
// beside it, which the profile functions write, until the release.
class ProfileIniFile : public TIniFile, ini::WorkingCopy {
 public:
  explicit ProfileIniFile(std::string file_name) : file_name_(std::move(file_name)), pending_(file_name_, *this) {}
  ~ProfileIniFile() override { DropCopy(); }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    char buffer[kReadArea];
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, kReadArea,
                                             FileWithPendingWrites().c_str());
    return std::string(buffer, n);
  }

  bool SectionExists(const std::string& section) override {
    // With no key name the function lists the section's key names.
    char buffer[kReadArea];
    return GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, kReadArea, FileWithPendingWrites().c_str()) >
           0;
  }

  // Our own reading of the bytes, held against the profile functions by the
  // tests: through them every read looks for its section from the start of
  // the file, and a scan over every section would take the square of the
  // file's length.
  const ini::Document& ReadWholeFile() override {
    const std::string& name = FileWithPendingWrites();
    if (&name == &copy_) WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy_.c_str());  // out of the cache
    ini::FileBytes file = ini::ReadFileBytes(name);
    whole_.emplace(file.status == ini::FileBytes::Ok ? std::move(file.bytes) : std::string());
    return *whole_;
  }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    if (!pending_.Add({section, key, value})) throw EIniFileException("Unable to write to " + file_name_);
  }

  void UpdateFile() override {
    if (pending_.Empty()) {
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_name_.c_str());
      return;
    }
    if (!pending_.Commit()) throw EIniFileException("Unable to write to " + file_name_);
  }

  const std::string& FileName() const override { return file_name_; }

 private:
  // The file with this access's writes in it: they are committed first.
  // Should that fail, the copy answers, and the release reports the failure.
  const std::string& FileWithPendingWrites() { return pending_.Commit() || copy_.empty() ? file_name_ : copy_; }

  bool StartFrom(const ini::FileBytes& file) override {
    DropCopy();
    RemoveLeftoverCopies(ini::FolderOf(file_name_));
    copy_ = MakeCopy(ini::FolderOf(file_name_), file.bytes);
    return !copy_.empty();
  }

  // The value goes on as a text, an empty one too: NULL would delete the key.
  bool Apply(const ini::KeyWrite& w) override {
    return WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(), copy_.c_str()) != 0;
  }

  bool ReplaceFile() override {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy_.c_str());  // out of the system's cache
    if (!FlushToDisk(copy_) || !ini::ReplaceKeepingIdentity(file_name_, copy_)) return false;
    copy_.clear();
    return true;
  }

  void DropCopy() {
    if (!copy_.empty()) DeleteFileA(copy_.c_str());
    copy_.clear();
  }

  std::string file_name_;
  std::string copy_;  // empty while there is none
  std::optional<ini::Document> whole_;
  ini::PendingWrites pending_;
};

}  // namespace

std::unique_ptr<TIniFile> OpenProfileIniFile(const std::string& file_name) {
  return std::make_unique<ProfileIniFile>(file_name);
}

std::unique_ptr<TIniFile> OpenIniFile(const std::string& file_name) { return OpenProfileIniFile(file_name); }
