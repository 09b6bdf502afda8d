// What a request tells its caller: one callback event per call, always on
// the calling thread, so the caller hears of every entry in the archive's
// order whichever thread decoded it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/entry_reader.h"
#include "engine/unzdll.h"
#include "zip/zip_directory.h"

namespace zipfmt {

class Reports {
 public:
  explicit Reports(const UnzRequest& request) : request_(request) {}

  // The entry the next events are about, among count selected ones.
  void At(uint32_t index, uint32_t count) {
    index_ = index;
    count_ = count;
  }
  // The caller answered UNZ_STOP to an event.
  bool stopped() const { return stopped_; }
  bool can_ask() const { return request_.callback != nullptr; }

  void Message(int32_t code, const std::string& text, const DirectoryEntry* entry = nullptr);
  void Skipped(const DirectoryEntry& entry, int32_t reason, const std::string& text);
  void Progress(const DirectoryEntry& entry, uint64_t done);
  // Whether the caller lets the file at target be replaced.
  bool AskOverwrite(const DirectoryEntry& entry, const std::string& target);

  enum class PasswordAnswer { Given, None, NoneAndAskNoMore };
  PasswordAnswer AskPassword(const DirectoryEntry& entry, uint32_t attempt, std::string& password);

  // What the directory read found: its fault, extra data, the comment.
  void Directory(const zipfmt::Directory& dir);
  // A decoding fault in the caller's terms; true when the entry came
  // through intact.
  bool Fault(const DirectoryEntry& entry, const EntryResult& result);
  // The entry could not be written to target (created, renamed).
  void WriteFailed(const DirectoryEntry& entry, const std::string& what);

 private:
  int32_t Send(UnzCallbackInfo& info);
  UnzCallbackInfo Event(int32_t event, const DirectoryEntry* entry) const;

  const UnzRequest& request_;
  uint32_t index_ = 0;
  uint32_t count_ = 0;
  bool stopped_ = false;
};

}  // namespace zipfmt
