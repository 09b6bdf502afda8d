/*
 * Turns what an extraction meets into callback events. Each report starts from Event(), which
 * stamps the position last set by At(), then fills the fields of its kind and goes out through
 * Send(). Texts and buffers are passed as bare pointers into locals or arguments, so they hold
 * only until the callback returns. A UNZ_STOP is kept in stopped_ and not handed back by the
 * public methods, so their caller has to look at stopped() after reporting.
 */
#include "engine/extraction_reports.h"

#include <cstring>

#include "engine/engine_texts.h"
#include "zip/text_encoding.h"

namespace zipfmt {
namespace {

// Counts the closing NUL: a password has at most 255 bytes.
constexpr uint32_t kPasswordCapacity = 256;

}  // namespace

// A stop is only ever set here, so a later UNZ_CONTINUE does not undo it. Nor does it hold back
// events: a report made of several still sends the rest.
int32_t Reports::Send(UnzCallbackInfo& info) {
  info.size = sizeof info;
  if (!request_.callback) return UNZ_CONTINUE;
  int32_t result = request_.callback(&info, request_.context);
  if (result == UNZ_STOP) stopped_ = true;
  return result;
}

UnzCallbackInfo Reports::Event(int32_t event, const DirectoryEntry* entry) const {
  // Zeroed so that fields an event does not use, and an answer the callback leaves alone, read as
  // 0 or null.
  UnzCallbackInfo info = {};
  info.event = event;
  info.entry_index = index_;
  info.entry_count = count_;
  if (entry) info.entry_name = entry->name.data();  // the directory ends every name with a NUL
  return info;
}

void Reports::Message(int32_t code, const std::string& text, const DirectoryEntry* entry) {
  UnzCallbackInfo info = Event(UNZ_EV_MESSAGE, entry);
  info.code = code;
  info.text = text.c_str();
  Send(info);
}

void Reports::Skipped(const DirectoryEntry& entry, int32_t reason, const std::string& text) {
  UnzCallbackInfo info = Event(UNZ_EV_SKIPPED, &entry);
  info.code = reason;
  info.text = text.c_str();
  Send(info);
}

void Reports::Progress(const DirectoryEntry& entry, uint64_t done) {
  UnzCallbackInfo info = Event(UNZ_EV_PROGRESS, &entry);
  info.bytes_done = done;
  // The size the directory record states, not one measured while decoding.
  info.bytes_total = entry.uncompressed_size;
  Send(info);
}

bool Reports::AskOverwrite(const DirectoryEntry& entry, const std::string& target) {
  UnzCallbackInfo info = Event(UNZ_EV_OVERWRITE, &entry);
  info.target_path = target.c_str();
  Send(info);
  // The answer comes back in info, apart from the callback's return value; anything but a yes
  // keeps the existing file.
  return info.answer == UNZ_ANSWER_YES;
}

// Writes password only when it returns Given.
Reports::PasswordAnswer Reports::AskPassword(const DirectoryEntry& entry, uint32_t attempt, std::string& password) {
  char buffer[kPasswordCapacity] = {};
  UnzCallbackInfo info = Event(UNZ_EV_PASSWORD, &entry);
  info.attempt = attempt;
  info.password = buffer;
  info.password_capacity = sizeof buffer;
  Send(info);
  // The callback may fill the whole buffer: 256 letters without a NUL are cut to 255 here, so the
  // copy below ends inside it.
  buffer[sizeof buffer - 1] = '\0';
  if (info.answer == UNZ_ANSWER_NO_TO_ALL) return PasswordAnswer::NoneAndAskNoMore;
  if (info.answer != UNZ_ANSWER_YES) return PasswordAnswer::None;
  password = buffer;
  return PasswordAnswer::Given;
}

// The parameter's type is qualified because the method's own name hides it in this class.
void Reports::Directory(const zipfmt::Directory& dir) {
  switch (dir.error) {
    case DirectoryError::None:
      break;
    case DirectoryError::CannotOpen:
      Message(UNZ_ERR_OPEN, engine_texts::CannotReadArchive(dir.error_detail));
      break;
    case DirectoryError::NoEndRecord:
      Message(UNZ_ERR_FORMAT, engine_texts::NotZip(dir.error_detail));
      break;
    case DirectoryError::Damaged:
      Message(UNZ_ERR_FORMAT, engine_texts::DirectoryDamaged(dir.error_detail));
      break;
    case DirectoryError::OutOfMemory:
      Message(UNZ_ERR_MEMORY, std::string(engine_texts::DirectoryOutOfMemory));
      break;
  }
  // Not tied to the error above: these notes and the comment can follow a fault.
  if (dir.prefix_bytes) Message(UNZ_ERR_EXTRA_DATA, engine_texts::DataInFront(dir.prefix_bytes));
  if (dir.trailing_bytes) Message(UNZ_ERR_EXTRA_DATA, engine_texts::DataBehind(dir.trailing_bytes));
  if (!dir.comment.empty()) {
    // The end record has no flag for its comment: UTF-8 when it reads as such.
    std::string text = IsValidUtf8(dir.comment) ? dir.comment : Cp437ToUtf8(dir.comment);
    UnzCallbackInfo info = Event(UNZ_EV_COMMENT, nullptr);
    info.text = text.c_str();
    Send(info);
  }
}

bool Reports::Fault(const DirectoryEntry& entry, const EntryResult& result) {
  switch (result.fault) {
    case EntryFault::None:
      return true;
    case EntryFault::Checksum: {
      UnzCallbackInfo info = Event(UNZ_EV_CRC_ERROR, &entry);
      info.crc_expected = entry.crc32;
      info.crc_found = result.crc_found;
      Send(info);
      // Leaves only the switch: a checksum fault goes on to the damaged message and the skip
      // below, three events in all.
      break;
    }
    case EntryFault::Write:
      Message(UNZ_ERR_WRITE, engine_texts::CannotWriteEntry(entry.name), &entry);
      Skipped(entry, UNZ_SKIP_WRITE, engine_texts::Skipped(entry.name, engine_texts::NotWritten));
      return false;
    case EntryFault::Memory:
      Message(UNZ_ERR_MEMORY, engine_texts::OutOfMemoryExtracting(entry.name), &entry);
      Skipped(entry, UNZ_SKIP_DAMAGED, engine_texts::Skipped(entry.name, engine_texts::NoMemory));
      return false;
    case EntryFault::Damaged:
      break;
  }
  Message(UNZ_ERR_DAMAGED, engine_texts::Damaged(entry.name, result.detail), &entry);
  Skipped(entry, UNZ_SKIP_DAMAGED, engine_texts::Skipped(entry.name, result.detail));
  return false;
}

void Reports::WriteFailed(const DirectoryEntry& entry, const std::string& what) {
  Message(UNZ_ERR_WRITE, what, &entry);
  Skipped(entry, UNZ_SKIP_WRITE, engine_texts::Skipped(entry.name, engine_texts::NotWritten));
}

}  // namespace zipfmt
