// Our own reader and writer of the configuration file, under the rules of
// the profile functions (see ini_text.h).
#include <memory>
#include <optional>

#include "install/config_access.h"
#include "install/ini_file_io.h"
#include "install/ini_pending_writes.h"
#include "install/ini_text.h"

namespace {

// The writes wait in a parsed copy of the file, in memory.
class PortableIniFile : public TIniFile, ini::WorkingCopy {
 public:
  explicit PortableIniFile(std::string file_name) : file_name_(std::move(file_name)), pending_(file_name_, *this) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    return ReadWithPendingWrites().Read(section, key).value_or(def);
  }

  bool SectionExists(const std::string& section) override { return ReadWithPendingWrites().HasKeys(section); }

  const ini::Document& ReadWholeFile() override { return ReadWithPendingWrites(); }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    if (!pending_.Add({section, key, value})) throw EIniFileException("Unable to write to " + file_name_);
  }

  void UpdateFile() override {
    if (!pending_.Commit()) throw EIniFileException("Unable to write to " + file_name_);
  }

  const std::string& FileName() const override { return file_name_; }

 private:
  // The file with this access's writes in it: they are committed first.
  // Should that fail, the copy answers, and the release reports the failure.
  const ini::Document& ReadWithPendingWrites() {
    if (!pending_.Commit()) return *copy_;
    return Load();
  }

  bool StartFrom(const ini::FileBytes& file) override {
    copy_.emplace(file.bytes);
    changed_ = false;
    return true;
  }

  bool Apply(const ini::KeyWrite& w) override {
    if (std::optional<std::string> changed = copy_->Write(w.section, w.key, w.value)) {
      copy_.emplace(std::move(*changed));
      changed_ = true;
    }
    return true;
  }

  bool ReplaceFile() override {
    if (changed_ && !ini::ReplaceFileContent(file_name_, copy_->bytes())) return false;
    cached_.emplace(std::move(*copy_));
    cached_stamp_ = ini::StampOf(file_name_);
    copy_.reset();
    return true;
  }

  // The file as it is now; an unreadable one reads as one without keys. The
  // parse is kept while the bytes stay the same, and a settled file whose
  // stamp holds is not even read again, so a long run of reads reads and
  // parses a large file once.
  const ini::Document& Load() {
    if (cached_ && cached_stamp_.settled && ini::StampOf(file_name_) == cached_stamp_) return *cached_;
    ini::FileBytes file = ini::ReadFileBytes(file_name_, static_cast<size_t>(-1), &cached_stamp_);
    if (file.status == ini::FileBytes::Unreadable) {
      cached_.reset();
      return unreadable_;
    }
    if (!cached_ || cached_->bytes() != file.bytes) cached_.emplace(std::move(file.bytes));
    return *cached_;
  }

  std::string file_name_;
  std::optional<ini::Document> cached_;
  ini::FileStamp cached_stamp_;  // a missing file's never settles
  const ini::Document unreadable_{""};
  // The writes not yet in the file, in the file's bytes as they were when
  // the copy was made; whether they changed anything.
  std::optional<ini::Document> copy_;
  bool changed_ = false;
  ini::PendingWrites pending_;
};

}  // namespace

std::unique_ptr<TIniFile> OpenPortableIniFile(const std::string& file_name) {
  return std::make_unique<PortableIniFile>(file_name);
}
