// The configuration file through the Windows profile functions.
#include <windows.h>

#include "install/config_access.h"

namespace {

// The read area: 2047 characters and the closing zero.
constexpr DWORD kReadArea = 2048;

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
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file_name_.c_str()))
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
