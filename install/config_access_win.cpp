// The configuration file through the Windows profile functions.
#include <windows.h>

#include <algorithm>

#include "install/config_access.h"
#include "install/ini_file_io.h"

namespace {

// The read area: 2047 characters and the closing zero.
constexpr DWORD kReadArea = 2048;

bool WriteAll(HANDLE h, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD n = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

bool FlushToDisk(const char* name) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(h) != 0;
  return CloseHandle(h) && flushed;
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
  char copy[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "cfg", 0, copy) == 0) return false;
  HANDLE h = CreateFileA(copy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = h != INVALID_HANDLE_VALUE && WriteAll(h, bytes);
  if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) && ok;
  ok = ok && WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), copy);
  if (ok) WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy);  // out of the system's cache
  ok = ok && FlushToDisk(copy) && MoveFileExA(copy, file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(copy);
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
    // An empty text, never NULL: NULL would delete the key.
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
