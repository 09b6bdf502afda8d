#include "engine/extraction.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "common/temp_names.h"
#include "engine/decode_workers.h"
#include "engine/entry_reader.h"
#include "engine/file_system.h"
#include "engine/name_rules.h"
#include "engine/pkware_crypto.h"
#include "zip/archive_file.h"
#include "zip/text_encoding.h"
#include "zip/zip_directory.h"
#include "zip/zip_format.h"

namespace zipfmt {
namespace {

// A wrong password is asked again this many times, then the entry is skipped.
constexpr uint32_t kPasswordAttempts = 3;
constexpr uint32_t kPasswordCapacity = 256;

// Temporary files: UNZ_TEMP_PREFIX, 8 hex digits, UNZ_TEMP_SUFFIX.
constexpr int kTempNameTries = 64;

class FileSink final : public EntrySink {
 public:
  explicit FileSink(OutputFile& file) : file_(file) {}
  bool Write(const uint8_t* data, size_t n) override { return file_.Write(data, n); }

 private:
  OutputFile& file_;
};

class NullSink final : public EntrySink {
 public:
  bool Write(const uint8_t*, size_t) override { return true; }
};

// The temporary file of one entry: closed and deleted unless it was renamed
// into place. Closed first, since Windows does not delete an open file.
class TempFile {
 public:
  TempFile(std::unique_ptr<OutputFile> file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  ~TempFile() {
    file_.reset();
    if (!path_.empty()) RemoveFile(path_);
  }
  OutputFile& file() { return *file_; }
  bool Close() {
    bool closed = file_->Close();
    file_.reset();
    return closed;
  }
  void Release() { path_.clear(); }

 private:
  std::unique_ptr<OutputFile> file_;
  std::string path_;
};

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + kPathSeparator + name;
}

// The folder of a target, where its temporary file goes.
std::string FolderOf(const std::string& target) {
  size_t cut = target.find_last_of("/\\");
  return cut == std::string::npos ? std::string(".") : target.substr(0, cut);
}

// The entry's time in seconds since 1970 (UTC); 0 when unknown.
int64_t ModifiedUtc(const DirectoryEntry& entry) {
  return entry.modified_utc ? entry.modified_utc : DosToUnixTime(entry.dos_date, entry.dos_time);
}

// A temporary file is written and renamed within moments; one this old
// belongs to no running request. A younger one may be another request's, at
// work in the same folder right now.
constexpr int64_t kLeftoverSeconds = 60;

class Extraction {
 public:
  Extraction(const UnzRequest& request, const ByteSource& archive) : request_(request), archive_(archive) {
    if (request.password) password_ = request.password;
  }

  int32_t Run(Directory& dir);

 private:
  // Callback helpers: one event each, answers read back.
  int32_t Send(UnzCallbackInfo& info) {
    info.size = sizeof info;
    if (!request_.callback) return UNZ_CONTINUE;
    int32_t result = request_.callback(&info, request_.context);
    if (result == UNZ_STOP) stop_ = true;
    return result;
  }
  UnzCallbackInfo Event(int32_t event, const DirectoryEntry* entry) {
    UnzCallbackInfo info = {};
    info.event = event;
    info.entry_index = index_;
    info.entry_count = count_;
    if (entry) info.entry_name = entry->name.c_str();
    return info;
  }
  void Message(int32_t code, const std::string& text, const DirectoryEntry* entry = nullptr) {
    UnzCallbackInfo info = Event(UNZ_EV_MESSAGE, entry);
    info.code = code;
    info.text = text.c_str();
    Send(info);
  }
  void Skipped(const DirectoryEntry& entry, int32_t reason, const std::string& text) {
    UnzCallbackInfo info = Event(UNZ_EV_SKIPPED, &entry);
    info.code = reason;
    info.text = text.c_str();
    Send(info);
  }
  void Progress(const DirectoryEntry& entry, uint64_t done) {
    UnzCallbackInfo info = Event(UNZ_EV_PROGRESS, &entry);
    info.bytes_done = done;
    info.bytes_total = entry.uncompressed_size;
    Send(info);
  }
  bool AskOverwrite(const DirectoryEntry& entry, const std::string& target) {
    UnzCallbackInfo info = Event(UNZ_EV_OVERWRITE, &entry);
    info.target_path = target.c_str();
    Send(info);
    return info.answer == UNZ_ANSWER_YES;
  }

  void ReportDirectory(const Directory& dir);
  // The components of the path the entry goes to, below the base folder.
  std::vector<std::string> TargetParts(const DirectoryEntry& entry) const;
  // Hands the entries after the current one to the workers, a few ahead.
  void DecodeAhead(const Directory& dir);
  std::unique_ptr<DecodeJob> PrepareJob(const Directory& dir, const DirectoryEntry& entry);
  bool WriteFromJob(const DirectoryEntry& entry, const EntryData& data, DecodeJob& job, const std::string& target);
  // Decodes on this thread; progress at or below shown has been reported
  // already. With bad_data, damaged data or a CRC mismatch is put there
  // instead of being reported.
  bool WriteHere(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
                 const std::string& target, uint64_t shown, EntryResult* bad_data = nullptr);
  bool WriteFailed(const DirectoryEntry& entry, const std::string& target);
  // Cancels every job and deletes its file; the rest decodes on this thread.
  void StopDecodingAhead();
  // The entry's data must end before the next local header; "" or why not.
  std::string FitBeforeNext(const DirectoryEntry& entry, EntryData& data) const;
  bool Selected(const DirectoryEntry& entry) const;
  void ExtractEntry(const Directory& dir, const DirectoryEntry& entry);
  // The path to write, with the folders it needs made; "" after a skip.
  std::string Target(const DirectoryEntry& entry);
  bool MayWrite(const DirectoryEntry& entry, const std::string& target);
  // Tries the known password, then asks, within the attempts.
  void ExtractEncrypted(const DirectoryEntry& entry, const EntryData& data, const std::string& target);
  bool Write(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
             const std::string& target);
  bool Report(const DirectoryEntry& entry, const EntryResult& result);
  // Marks every record that names a local header an earlier record names.
  void FindCopies(const Directory& dir);
  bool IsCopy(const DirectoryEntry& entry) const { return copies_.count(&entry) != 0; }
  // Deletes the temporary files that a killed run left in a folder this
  // request writes into, once per folder.
  void RemoveLeftovers(const std::string& folder);

  const UnzRequest& request_;
  const ByteSource& archive_;
  std::vector<const DirectoryEntry*> chosen_;
  // One slot per chosen entry, filled a few entries ahead; before workers_,
  // which must end before any job goes.
  std::vector<std::unique_ptr<DecodeJob>> jobs_;
  uint32_t ahead_ = 0;  // the entries before this one have been considered for a job
  uint32_t ahead_limit_ = 0;
  std::unique_ptr<DecodeWorkers> workers_;
  std::string base_;
  std::string password_;
  bool password_proven_ = false;  // password_ has brought an entry through intact
  bool ask_passwords_ = true;
  bool stop_ = false;
  uint32_t index_ = 0;
  uint32_t count_ = 0;
  int32_t written_ = 0;
  std::set<std::string> cleaned_;
  std::vector<uint64_t> starts_;  // every entry's local header, in file order
  std::set<const DirectoryEntry*> copies_;  // records whose local header an earlier record names
};

void Extraction::RemoveLeftovers(const std::string& folder) {
  if ((request_.options & UNZ_OPT_TEST) || !cleaned_.insert(folder).second) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const std::string& name : FileNamesIn(folder)) {
    if (!common::IsTempFileName(name, UNZ_TEMP_PREFIX, UNZ_TEMP_SUFFIX)) continue;
    std::string path = JoinPath(folder, name);
    int64_t when = ModifiedTime(path);
    if (when != 0 && now - when > kLeftoverSeconds) RemoveFile(path);
  }
}

void Extraction::ReportDirectory(const Directory& dir) {
  switch (dir.error) {
    case DirectoryError::None: break;
    case DirectoryError::CannotOpen: Message(UNZ_ERR_OPEN, "Cannot read the archive: " + dir.error_detail); break;
    case DirectoryError::NoEndRecord: Message(UNZ_ERR_FORMAT, "Not a ZIP archive: " + dir.error_detail); break;
    case DirectoryError::Damaged: Message(UNZ_ERR_FORMAT, "The archive's directory is damaged: " + dir.error_detail); break;
    case DirectoryError::OutOfMemory: Message(UNZ_ERR_MEMORY, "Out of memory reading the archive's directory"); break;
  }
  if (dir.prefix_bytes)
    Message(UNZ_ERR_EXTRA_DATA, std::to_string(dir.prefix_bytes) + " bytes of other data in front of the archive");
  if (dir.trailing_bytes)
    Message(UNZ_ERR_EXTRA_DATA, std::to_string(dir.trailing_bytes) + " bytes of other data behind the archive");
  if (!dir.comment.empty()) {
    // The end record has no flag for its comment: UTF-8 when it reads as such.
    std::string text = IsValidUtf8(dir.comment) ? dir.comment : Cp437ToUtf8(dir.comment);
    UnzCallbackInfo info = Event(UNZ_EV_COMMENT, nullptr);
    info.text = text.c_str();
    Send(info);
  }
}

bool Extraction::Selected(const DirectoryEntry& entry) const {
  if (request_.fspec_count == 0 || !request_.fspecs) return true;
  for (uint32_t i = 0; i < request_.fspec_count; ++i)
    if (request_.fspecs[i] && MatchesSpec(request_.fspecs[i], entry.name)) return true;
  return false;
}

std::vector<std::string> Extraction::TargetParts(const DirectoryEntry& entry) const {
  std::vector<std::string> parts = SplitEntryName(entry.name);
  if (entry.is_directory) parts.pop_back();  // the empty part after the last '/'
  if (!(request_.options & UNZ_OPT_DIR_NAMES)) return {parts.back()};
  // "./" names the base folder itself (bsdtar begins every name so); it is
  // dropped, as Python's zipfile drops it. A file's own name stays as it is.
  std::vector<std::string> kept;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i] != "." || (i + 1 == parts.size() && !entry.is_directory)) kept.push_back(parts[i]);
  return kept;
}

std::string Extraction::Target(const DirectoryEntry& entry) {
  std::vector<std::string> parts = TargetParts(entry);
  if (parts.empty()) return {};  // the base folder: there already
  for (const std::string& part : parts) {
    std::string reason = UnsafeNameReason(part);
    if (!reason.empty()) {
      Skipped(entry, UNZ_SKIP_UNSAFE_NAME, "Skipped \"" + entry.name + "\": " + reason);
      return {};
    }
  }
  std::string path = base_;
  for (size_t i = 0; i < parts.size(); ++i) {
    path = JoinPath(path, parts[i]);
    if (ReachedByAlias(path)) {
      Skipped(entry, UNZ_SKIP_UNSAFE_NAME, "Skipped \"" + entry.name + "\": \"" + parts[i] + "\" is another file's short name");
      return {};
    }
    if (i + 1 == parts.size()) return path;
    if (request_.options & UNZ_OPT_TEST) continue;
    PathKind kind = KindOf(path);
    if (kind != PathKind::Directory && (kind != PathKind::Missing || !MakeDirectory(path))) {
      Message(UNZ_ERR_WRITE, kind == PathKind::Missing ? "Cannot create the folder " + path
                                                       : path + " is a file or a link, not a folder to write into",
              &entry);
      Skipped(entry, UNZ_SKIP_WRITE, "Skipped \"" + entry.name + "\": its folder cannot be created");
      return {};
    }
  }
  return path;
}

bool Extraction::MayWrite(const DirectoryEntry& entry, const std::string& target) {
  PathKind kind = KindOf(target);
  if (kind == PathKind::Missing) return (request_.options & UNZ_OPT_FRESHEN) == 0;
  if (kind != PathKind::File) {
    Skipped(entry, UNZ_SKIP_WRITE, "Skipped \"" + entry.name + "\": something other than a file has its name");
    return false;
  }
  if (request_.options & (UNZ_OPT_FRESHEN | UNZ_OPT_UPDATE)) {
    if (ModifiedTime(target) < ModifiedUtc(entry)) return true;
    Skipped(entry, UNZ_SKIP_EXISTS, "Kept \"" + target + "\": it is not older than the archive's file");
    return false;
  }
  if ((request_.options & UNZ_OPT_OVERWRITE) || AskOverwrite(entry, target)) return true;
  Skipped(entry, UNZ_SKIP_EXISTS, "Kept the existing file \"" + target + "\"");
  return false;
}

void Extraction::ExtractEncrypted(const DirectoryEntry& entry, const EntryData& data, const std::string& target) {
  uint8_t stored[kEncryptionHeaderLength];
  if (!ReadEncryptionHeader(archive_, data, stored)) {
    Skipped(entry, UNZ_SKIP_DAMAGED, "Skipped \"" + entry.name + "\": its encryption header cannot be read");
    return;
  }
  // The password given in advance, or the last one that worked, first.
  std::string password = password_;
  bool have = !password.empty();
  for (uint32_t asked = 0;;) {
    if (have) {
      auto decryptor = std::make_unique<TraditionalDecryptor>(password);
      uint8_t header[kEncryptionHeaderLength];
      std::memcpy(header, stored, sizeof header);
      if (decryptor->AcceptsHeader(header, CrcCheckByte(entry), TimeCheckByte(entry))) {
        // One wrong password in 256 passes the header check; until a
        // password has brought an entry through intact, bad data under it
        // means the password was wrong, and the user is asked again.
        bool trusted = password_proven_ && password == password_;
        EntryResult wrong;
        Progress(entry, 0);
        if (WriteHere(entry, data, decryptor.get(), target, 0, trusted ? nullptr : &wrong)) {
          password_ = password;
          password_proven_ = true;
          ++written_;
          Progress(entry, entry.uncompressed_size);
          return;
        }
        if (wrong.fault == EntryFault::None) return;  // reported: not the password's fault
      }
    }
    if (asked == kPasswordAttempts || !ask_passwords_ || !request_.callback) break;
    char buffer[kPasswordCapacity] = {};
    UnzCallbackInfo info = Event(UNZ_EV_PASSWORD, &entry);
    info.attempt = ++asked;
    info.password = buffer;
    info.password_capacity = sizeof buffer;
    Send(info);
    buffer[sizeof buffer - 1] = '\0';
    if (info.answer == UNZ_ANSWER_NO_TO_ALL) ask_passwords_ = false;
    if (info.answer != UNZ_ANSWER_YES) break;
    password = buffer;
    have = true;
  }
  Skipped(entry, UNZ_SKIP_PASSWORD, "Skipped \"" + entry.name + "\": no password or a wrong one");
}

// Reports a decoding fault; true when the entry came through intact.
bool Extraction::Report(const DirectoryEntry& entry, const EntryResult& result) {
  switch (result.fault) {
    case EntryFault::None: return true;
    case EntryFault::Checksum: {
      UnzCallbackInfo info = Event(UNZ_EV_CRC_ERROR, &entry);
      info.crc_expected = entry.crc32;
      info.crc_found = result.crc_found;
      Send(info);
      break;
    }
    case EntryFault::Write:
      Message(UNZ_ERR_WRITE, "Cannot write \"" + entry.name + "\" (disk full or access denied)", &entry);
      Skipped(entry, UNZ_SKIP_WRITE, "Skipped \"" + entry.name + "\": the file could not be written");
      return false;
    case EntryFault::Memory:
      Message(UNZ_ERR_MEMORY, "Out of memory extracting \"" + entry.name + "\"", &entry);
      Skipped(entry, UNZ_SKIP_DAMAGED, "Skipped \"" + entry.name + "\": out of memory");
      return false;
    case EntryFault::Damaged: break;
  }
  Message(UNZ_ERR_DAMAGED, "\"" + entry.name + "\" is damaged: " + result.detail, &entry);
  Skipped(entry, UNZ_SKIP_DAMAGED, "Skipped \"" + entry.name + "\": " + result.detail);
  return false;
}

std::string TempName(const std::string& folder) {
  return JoinPath(folder, common::TempFileName(UNZ_TEMP_PREFIX, common::NextTempNumber(), UNZ_TEMP_SUFFIX));
}

bool Extraction::Write(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
                       const std::string& target) {
  DecodeJob* job = index_ < jobs_.size() ? jobs_[index_].get() : nullptr;
  if (job && !decryptor && job->Decodes(data)) return WriteFromJob(entry, data, *job, target);
  return WriteHere(entry, data, decryptor, target, 0);
}

bool Extraction::WriteFailed(const DirectoryEntry& entry, const std::string& target) {
  Message(UNZ_ERR_WRITE, "Cannot write \"" + target + "\"", &entry);
  Skipped(entry, UNZ_SKIP_WRITE, "Skipped \"" + entry.name + "\": the file could not be written");
  return false;
}

bool Extraction::WriteHere(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
                           const std::string& target, uint64_t shown, EntryResult* bad_data) {
  auto progress = [&](uint64_t done) {
    if (done > shown) Progress(entry, done);
  };
  auto report = [&](const EntryResult& result) {
    if (bad_data && (result.fault == EntryFault::Checksum || result.fault == EntryFault::Damaged)) {
      *bad_data = result;
      return false;
    }
    return Report(entry, result);
  };
  if (request_.options & UNZ_OPT_TEST) {
    NullSink sink;
    return report(DecodeEntry(archive_, entry, data, decryptor, sink, progress));
  }
  std::string folder = FolderOf(target);
  RemoveLeftovers(folder);
  std::string temp;
  std::unique_ptr<OutputFile> file;
  for (int i = 0; i < kTempNameTries && !file; ++i) {
    temp = TempName(folder);
    file = OutputFile::CreateNew(temp);
  }
  if (!file) {
    Message(UNZ_ERR_WRITE, "Cannot create a file in " + folder, &entry);
    Skipped(entry, UNZ_SKIP_WRITE, "Skipped \"" + entry.name + "\": the file could not be created");
    return false;
  }
  TempFile out(std::move(file), temp);
  FileSink sink(out.file());
  if (!report(DecodeEntry(archive_, entry, data, decryptor, sink, progress))) return false;
  int64_t when = ModifiedUtc(entry);
  if (when) out.file().SetModifiedTime(when);  // a file without its time is still the right file
  if (!out.Close() || !RenameOver(temp, target)) return WriteFailed(entry, target);
  out.Release();
  return true;
}

// The worker's result taken as Write would have made it: the same events in
// the same order, the file renamed into place here.
bool Extraction::WriteFromJob(const DirectoryEntry& entry, const EntryData& data, DecodeJob& job,
                              const std::string& target) {
  uint64_t shown = 0;
  workers_->Wait(job, [&](uint64_t done) {
    shown = done;
    Progress(entry, done);
  });
  bool written = job.result.fault == EntryFault::None && (job.closed || (request_.options & UNZ_OPT_TEST));
  if (job.result.fault == EntryFault::Write || job.result.fault == EntryFault::Memory ||
      (job.result.fault == EntryFault::None && !written)) {
    // Beside the entries ahead, the file may have lacked room on the disk or
    // memory that it has on its own, entry after entry: so it gets that.
    StopDecodingAhead();
    return WriteHere(entry, data, nullptr, target, shown);
  }
  if (!Report(entry, job.result)) return false;
  if (request_.options & UNZ_OPT_TEST) return true;
  if (!RenameOver(job.temp_path, target)) return WriteFailed(entry, target);
  job.temp_path.clear();
  return true;
}

void Extraction::StopDecodingAhead() {
  workers_.reset();
  jobs_.clear();
}

// A job only for an entry whose decoding needs no answer from the caller and
// whose folder is there already: what the caller hears of stays with the
// calling thread, in order. A job whose entry is then skipped is cancelled
// and its file deleted.
std::unique_ptr<DecodeJob> Extraction::PrepareJob(const Directory& dir, const DirectoryEntry& entry) {
  if (entry.is_directory || IsCopy(entry) || (entry.flags & (kFlagEncrypted | kFlagStrongEncryption))) return nullptr;
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) return nullptr;
  std::string target = base_;
  for (const std::string& part : TargetParts(entry)) {
    if (!UnsafeNameReason(part).empty()) return nullptr;
    target = JoinPath(target, part);
  }
  auto job = std::make_unique<DecodeJob>();
  job->entry = &entry;
  if (!LocateEntryData(archive_, dir, entry, job->data).empty() || !FitBeforeNext(entry, job->data).empty())
    return nullptr;
  if (!(request_.options & UNZ_OPT_TEST)) {
    std::string folder = FolderOf(target);
    if (KindOf(folder) != PathKind::Directory) return nullptr;
    RemoveLeftovers(folder);  // before this request's own temporary files are there
    for (int i = 0; i < kTempNameTries && !job->file; ++i) {
      job->temp_path = TempName(folder);
      job->file = OutputFile::CreateNew(job->temp_path);
    }
    if (!job->file) {
      job->temp_path.clear();
      return nullptr;
    }
    job->modified = ModifiedUtc(entry);
  }
  if (!workers_->Submit(*job)) return nullptr;
  return job;
}

void Extraction::DecodeAhead(const Directory& dir) {
  for (; ahead_ < count_ && ahead_ <= index_ + ahead_limit_; ++ahead_) {
    try {
      jobs_[ahead_] = PrepareJob(dir, *chosen_[ahead_]);
    } catch (const std::bad_alloc&) {
      // Decoded on this thread when its turn comes.
    }
  }
}

void Extraction::ExtractEntry(const Directory& dir, const DirectoryEntry& entry) {
  if (IsCopy(entry)) {  // before any folder is made or question asked
    Report(entry, EntryResult{EntryFault::Damaged, "its data belongs to another entry too", 0});
    return;
  }
  std::string target = Target(entry);
  if (target.empty()) return;
  if (entry.is_directory) {  // made, not counted
    if (!(request_.options & UNZ_OPT_TEST) && KindOf(target) != PathKind::Directory && !MakeDirectory(target))
      Message(UNZ_ERR_WRITE, "Cannot create the folder " + target, &entry);
    return;
  }
  if ((entry.flags & kFlagStrongEncryption) || entry.method == kMethodAes) {
    Skipped(entry, UNZ_SKIP_METHOD, "Skipped \"" + entry.name + "\": its encryption is not supported");
    return;
  }
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    Skipped(entry, UNZ_SKIP_METHOD, "Skipped \"" + entry.name + "\": the compression method " +
                                        std::to_string(entry.method) + " (" + MethodName(entry.method) +
                                        ") is not supported");
    return;
  }
  if (!(request_.options & UNZ_OPT_TEST) && !MayWrite(entry, target)) return;
  EntryData data;
  std::string problem = LocateEntryData(archive_, dir, entry, data);
  if (problem.empty()) problem = FitBeforeNext(entry, data);
  if (!problem.empty()) {
    Report(entry, EntryResult{EntryFault::Damaged, problem, 0});
    return;
  }
  if (entry.flags & kFlagEncrypted) return ExtractEncrypted(entry, data, target);
  Progress(entry, 0);
  if (Write(entry, data, nullptr, target)) {
    ++written_;
    Progress(entry, entry.uncompressed_size);
  }
}

// Entries whose data overlaps (one local header named by several
// directory records, or data running into the next header) are how an
// archive of kilobytes unpacks to terabytes; each byte of an archive
// belongs to one entry only. The copies are known before anything is
// decoded, in one sort of the records.
void Extraction::FindCopies(const Directory& dir) {
  std::vector<const DirectoryEntry*> by_offset;
  for (const DirectoryEntry& entry : dir.entries) by_offset.push_back(&entry);
  std::stable_sort(by_offset.begin(), by_offset.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
    return a->local_header_offset < b->local_header_offset;
  });
  for (size_t i = 1; i < by_offset.size(); ++i)
    if (by_offset[i]->local_header_offset == by_offset[i - 1]->local_header_offset) copies_.insert(by_offset[i]);
  for (const DirectoryEntry* entry : by_offset) starts_.push_back(entry->local_header_offset);
}

std::string Extraction::FitBeforeNext(const DirectoryEntry& entry, EntryData& data) const {
  auto next = std::upper_bound(starts_.begin(), starts_.end(), entry.local_header_offset);
  if (next != starts_.end()) {
    if (*next < data.offset || data.length > *next - data.offset) return "its data runs into the next entry";
    data.limit = *next;  // a data descriptor must fit in front of it as well
  }
  return {};
}

int32_t Extraction::Run(Directory& dir) {
  ReportDirectory(dir);
  FindCopies(dir);
  base_ = request_.base_dir && *request_.base_dir ? request_.base_dir : ".";
  if (!IsFolder(base_)) {
    Message(UNZ_ERR_BASE_DIR, "The folder \"" + base_ + "\" does not exist");
    return 0;
  }
  RemoveLeftovers(base_);
  bool dir_names = (request_.options & UNZ_OPT_DIR_NAMES) != 0;
  for (const DirectoryEntry& entry : dir.entries)
    if ((!entry.is_directory || dir_names) && Selected(entry)) chosen_.push_back(&entry);
  count_ = static_cast<uint32_t>(chosen_.size());
  if (unsigned threads = DecodeThreadsFor(count_)) {
    jobs_.resize(count_);
    ahead_limit_ = 2 * threads;  // each worker finds its next job waiting
    workers_ = std::make_unique<DecodeWorkers>(archive_, threads);
  }
  for (index_ = 0; index_ < count_ && !stop_; ++index_) {
    try {
      if (workers_) DecodeAhead(dir);
      ExtractEntry(dir, *chosen_[index_]);
    } catch (const std::bad_alloc&) {
      Message(UNZ_ERR_MEMORY, "Out of memory extracting \"" + chosen_[index_]->name + "\"", chosen_[index_]);
    }
    if (workers_ && jobs_[index_]) {
      workers_->Cancel(*jobs_[index_]);  // done already, unless the entry was skipped
      jobs_[index_].reset();
    }
  }
  StopDecodingAhead();  // the jobs of the entries after a stop
  return written_;
}

int32_t Run(const UnzRequest& request, const ByteSource& archive, Directory& dir) {
  Extraction extraction(request, archive);
  return extraction.Run(dir);
}

}  // namespace

int32_t Extract(const UnzRequest& request, const ByteSource& archive) {
  try {
    Directory dir = ReadDirectory(archive);
    return Run(request, archive, dir);
  } catch (const std::bad_alloc&) {
    UnzCallbackInfo info = {};
    info.size = sizeof info;
    info.event = UNZ_EV_MESSAGE;
    info.code = UNZ_ERR_MEMORY;
    info.text = "Out of memory";
    if (request.callback) request.callback(&info, request.context);
    return 0;
  }
}

int32_t Extract(const UnzRequest& request) {
  std::unique_ptr<InputFile> file = InputFile::Open(request.archive_path);
  if (!file) {
    UnzCallbackInfo info = {};
    info.size = sizeof info;
    info.event = UNZ_EV_MESSAGE;
    info.code = UNZ_ERR_OPEN;
    std::string text = std::string("Cannot open the archive \"") + request.archive_path + "\"";
    info.text = text.c_str();
    if (request.callback) request.callback(&info, request.context);
    return 0;
  }
  return Extract(request, *file);
}

}  // namespace zipfmt
