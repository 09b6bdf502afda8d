// The configuration file through the Windows profile functions.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "install/config_access.h"
#include "install/ini_file_io.h"

namespace {

// The read area: 2047 characters and the closing zero.
constexpr DWORD kReadArea = 2048;

bool FlushToDisk(const char* name) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(h) != 0;
  return CloseHandle(h) && flushed;
}

// The copies of a key's write: kCopyPrefix, eight hexadecimal digits,
// kCopySuffix, beside the file. One left over was cut short by a program
// that ended meanwhile and may be deleted.
constexpr char kCopyPrefix[] = "~cfg";
constexpr char kCopySuffix[] = ".tmp";

bool IsCopyName(const char* name) {
  const size_t prefix = sizeof kCopyPrefix - 1, suffix = sizeof kCopySuffix - 1;
  const std::string n = name;
  if (n.size() != prefix + 8 + suffix || n.compare(0, prefix, kCopyPrefix) != 0 ||
      n.compare(prefix + 8, suffix, kCopySuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + 8; ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'a' && n[i] <= 'f'))) return false;
  return true;
}

// A copy is written and renamed within a moment; one this old belongs to no
// running installer. A younger one may be another installer's, working in the
// same folder right now: deleting it would make that one's profile write
// start a new, nearly empty file and rename it over Aircraft.cfg.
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
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsCopyName(found.cFileName) &&
        now - Ticks(found.ftLastWriteTime) > kLeftoverAge)
      DeleteFileA((folder + "\\" + found.cFileName).c_str());
  } while (FindNextFileA(h, &found));
  FindClose(h);
}

HANDLE CreateCopy(const std::string& folder, std::string& name) {
  static DWORD counter = 0;
  for (int attempt = 0; attempt < 64; ++attempt) {
    char digits[9];
    const DWORD seed = (GetTickCount() ^ (GetCurrentProcessId() << 16)) * 2654435761u + ++counter;
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(seed));
    name = folder + "\\" + kCopyPrefix + digits + kCopySuffix;
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// The profile functions rewrite the whole file in place, truncating it first,
// so a program ended during a write (or a disk that fills up) would leave the
// file cut short or empty. The profile function therefore writes a copy in
// the same folder, which then replaces the file in one rename: the file holds
// either what it held before or that and the complete key.
bool WriteKeyThroughCopy(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& value) {
  // Refused where the profile function itself would be refused: a file that
  // cannot be opened for writing (read-only, denied, held by another program).
  HANDLE probe = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string bytes;
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    const ini::FileBytes current = ini::ReadFileBytes(file);
    if (current.status != ini::FileBytes::Ok) return false;
    bytes = current.bytes;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return false;
  }
  const size_t slash = file.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
  RemoveLeftoverCopies(folder);
  std::string copy;
  HANDLE h = CreateCopy(folder, copy);
  bool ok = h != INVALID_HANDLE_VALUE && ini::WriteAll(h, bytes);
  if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) && ok;
  if (h == INVALID_HANDLE_VALUE) return false;
  ok = ok && WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), copy.c_str());
  if (ok) WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy.c_str());  // out of the system's cache
  ok = ok && FlushToDisk(copy.c_str()) &&
       MoveFileExA(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(copy.c_str());
  return ok;
}

class ProfileIniFile : public TIniFile {
 public:
  explicit ProfileIniFile(std::string file_name) : file_name_(std::move(file_name)) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    char buffer[kReadArea];
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, kReadArea, file_name_.c_str());
    return std::string(buffer, n);
  }

  bool SectionExists(const std::string& section) override {
    // With no key name the function lists the section's key names.
    char buffer[kReadArea];
    return GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, kReadArea, file_name_.c_str()) > 0;
  }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    // The value goes on as a text, an empty one too: NULL would delete the key.
    if (!WriteKeyThroughCopy(file_name_, section, key, value))
      throw EIniFileException("Unable to write to " + file_name_);
  }

  void UpdateFile() override { WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_name_.c_str()); }

  const std::string& FileName() const override { return file_name_; }

 private:
  std::string file_name_;
};

}  // namespace

std::unique_ptr<TIniFile> OpenProfileIniFile(const std::string& file_name) {
  return std::make_unique<ProfileIniFile>(file_name);
}

std::unique_ptr<TIniFile> OpenIniFile(const std::string& file_name) { return OpenProfileIniFile(file_name); }
