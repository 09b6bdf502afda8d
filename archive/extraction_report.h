// What the engine tells in its callbacks during one extraction, gathered
// into the few reports the user reads once it has returned: the first file
// it could not write, and the files it skipped for a fault of the archive.
// Without them a full disk or a damaged entry would end in a result that
// reads as success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ExtractionReport {
 public:
  // The engine's texts come in UTF-8, as it sends them.
  void NoteMessage(int32_t code, const char* text);                     // UNZ_EV_MESSAGE
  void NoteSkipped(int32_t code, const char* entry, const char* text);  // UNZ_EV_SKIPPED

  // The reports, in the installer's code page and in the order shown.
  std::vector<std::string> Reports(const std::string& archive) const;

  // The engine's last message (its UNZ_ERR_* code and text); 0 and empty
  // when it sent none.
  int ErrCode() const { return err_code_; }
  const std::string& Message() const { return message_; }

 private:
  int err_code_ = 0;
  std::string message_;
  std::string write_fault_;  // the engine's report of the first file it could not write
  // The entries skipped for damage, a method or encryption the engine does
  // not read, no password, or an unsafe name.
  int not_extracted_ = 0;
  std::string first_not_extracted_;  // its name
  std::string first_reason_;         // the engine's reason, for that one
};
