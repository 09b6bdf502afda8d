// Our own reader and writer of the configuration file, under the rules of
// the profile functions (see ini_text.h).
#include <memory>
#include <optional>
#include <vector>

#include "install/config_access.h"
#include "install/ini_file_io.h"
#include "install/ini_text.h"

namespace {

class PortableIniFile : public TIniFile {
 public:
  explicit PortableIniFile(std::string file_name) : file_name_(std::move(file_name)) {}

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    const ini::Document* doc = View();
    if (!doc) return def;  // an unreadable file reads as one without the key
    return doc->Read(section, key).value_or(def);
  }

  bool SectionExists(const std::string& section) override {
    const ini::Document* doc = View();
    return doc && doc->HasKeys(section);
  }

  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    if (!pending_) {
      // A file we cannot read is never replaced: its content would be lost.
      const ini::Document* doc = Load();
      if (!doc || !ini::CanReplaceContent(file_name_)) throw EIniFileException("Unable to write to " + file_name_);
      base_ = doc->bytes();
      pending_.emplace(*doc);
    }
    if (std::optional<std::string> changed = pending_->Write(section, key, value))
      pending_.emplace(std::move(*changed));
    writes_.push_back({section, key, value});
  }

  void UpdateFile() override {
    if (!Land()) throw EIniFileException("Unable to write to " + file_name_);
  }

  const std::string& FileName() const override { return file_name_; }

 private:
  struct Write {
    std::string section, key, value;
  };

  // The file with this access's writes in it: they land first. Should that
  // fail, the writes are still shown, and the release reports the failure.
  const ini::Document* View() {
    if (!Land()) return &*pending_;
    return Load();
  }

  // The writes so far, into the file in one replacement. Laid onto the file
  // as it is now, should another program have changed it since the first.
  bool Land() {
    if (!pending_) return true;
    ini::FileBytes now = ini::ReadFileBytes(file_name_);
    if (now.status == ini::FileBytes::Unreadable) return false;
    if (now.bytes != base_) {
      ini::Document doc(now.bytes);
      for (const Write& w : writes_)
        if (std::optional<std::string> changed = doc.Write(w.section, w.key, w.value))
          doc = ini::Document(std::move(*changed));
      base_ = std::move(now.bytes);
      pending_.emplace(std::move(doc));
    }
    if (pending_->bytes() != base_ && !ini::ReplaceFileContent(file_name_, pending_->bytes())) return false;
    cached_.emplace(std::move(*pending_));
    cached_stamp_ = ini::StampOf(file_name_);
    pending_.reset();
    writes_.clear();
    return true;
  }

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
  // The writes not yet in the file: the file's bytes they started from, the
  // result, and the writes themselves for laying them onto a changed file.
  std::string base_;
  std::optional<ini::Document> pending_;
  std::vector<Write> writes_;
};

}  // namespace

std::unique_ptr<TIniFile> OpenPortableIniFile(const std::string& file_name) {
  return std::make_unique<PortableIniFile>(file_name);
}
