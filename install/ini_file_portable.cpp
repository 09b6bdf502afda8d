// Our own reader and writer of the configuration file, under the rules of
// the profile functions (see ini_text.h).
#include <memory>
#include <optional>

#include "install/config_access.h"
#include "install/ini_file_io.h"
#include "install/ini_text.h"

namespace {

class PortableIniFile : public TIniFile {
 public:
  explicit PortableIniFile(std::string file_name) : file_name_(std::move(file_name)) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    const ini::Document* doc = Load();
    if (!doc) return def;  // an unreadable file reads as one without the key
    return doc->Read(section, key).value_or(def);
  }

  bool SectionExists(const std::string& section) override {
    const ini::Document* doc = Load();
    return doc && doc->HasKeys(section);
  }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    // A file we cannot read is never replaced: its content would be lost.
    const ini::Document* doc = Load();
    if (!doc) throw EIniFileException("Unable to write to " + file_name_);
    std::optional<std::string> changed = doc->Write(section, key, value);
    if (!changed) return;
    if (!ini::ReplaceFileContent(file_name_, *changed)) throw EIniFileException("Unable to write to " + file_name_);
    cached_.emplace(std::move(*changed));
    cached_stamp_ = ini::StampOf(file_name_);
  }

  // Every write is on disk when it returns; nothing is held back.
  void UpdateFile() override {}

  const std::string& FileName() const override { return file_name_; }

 private:
  // The file as it is now. The parse is kept while the bytes stay the same,
  // and a settled file whose stamp holds is not even read again, so a long
  // run of reads reads and parses a large file once.
  const ini::Document* Load() {
    if (cached_ && cached_stamp_.settled && ini::StampOf(file_name_) == cached_stamp_) return &*cached_;
    ini::FileBytes file = ini::ReadFileBytes(file_name_, static_cast<size_t>(-1), &cached_stamp_);
    if (file.status == ini::FileBytes::Unreadable) {
      cached_.reset();
      return nullptr;
    }
    if (!cached_ || cached_->bytes() != file.bytes) cached_.emplace(std::move(file.bytes));
    return &*cached_;
  }

  std::string file_name_;
  std::optional<ini::Document> cached_;
  ini::FileStamp cached_stamp_;  // a missing file's never settles
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<TIniFile> OpenPortableIniFile(const std::string& file_name) {
  return std::make_unique<PortableIniFile>(file_name);
}

ConfigFileProbe ProbeConfigFile(const std::string& file_name) {
  const ini::FileBytes file = ini::ReadFileBytes(file_name);
  if (file.status != ini::FileBytes::Ok) return ConfigFileProbe::Unreadable;
  const std::string_view bytes(file.bytes);
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return ConfigFileProbe::Utf8Marked;
  if (ini::Document::EncodingOf(bytes) != ini::Encoding::Utf16LeBom && bytes.find('\0') != std::string_view::npos)
    return ConfigFileProbe::NulBytes;
  return ConfigFileProbe::Readable;
}
