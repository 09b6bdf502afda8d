#include "engine/extraction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/decode_schedule.h"
#include "engine/engine_texts.h"
#include "engine/entry_output.h"
#include "engine/entry_reader.h"
#include "engine/extraction_plan.h"
#include "engine/extraction_reports.h"
#include "engine/file_system.h"
#include "engine/overwrite_policy.h"
#include "zip/name_rules.h"
#include "engine/pkware_crypto.h"
#include "zip/archive_file.h"
#include "zip/read_window.h"
#include "zip/zip_directory.h"
#include "zip/zip_format.h"

namespace zipfmt {
namespace {

// A wrong password is asked again this many times, then the entry is skipped.
constexpr uint32_t kPasswordAttempts = 3;
// The calling thread's reads of local headers and small entries: a few
// dozen small entries per read of the archive.
constexpr size_t kReadWindow = 256 * 1024;

class Extraction {
 public:
  Extraction(const UnzRequest& request, const ByteSource& archive)
      : request_(request),
        archive_(archive),
        window_(archive, kReadWindow),
        reports_(request),
        test_((request.options & UNZ_OPT_TEST) != 0) {
    if (request.password) password_ = request.password;
  }

  int32_t Run(const Directory& dir);
  Reports& reports() { return reports_; }

 private:
  void ExtractEntry(uint32_t index);
  // The path to write, with the folders it needs made; "" after a skip. A
  // file's own name is not yet looked at for an alias (AliasSkipped).
  std::string Target(const PlannedEntry& planned);
  bool AliasSkipped(const DirectoryEntry& entry, const std::string& path);
  // Whether nothing can be at the target, by the listing of its folder and
  // the names of the other entries: then it needs no look on the disk.
  bool Absent(const PlannedEntry& planned, const std::string& target) const {
    return planned.sole_name && sweep_.Unlisted(target, planned.name_key);  // the key of target's last part too
  }
  // replaces: a file is at the target, which the entry's file is to replace.
  // settled: what the target is known to be (from the planning of its job,
  // or the listing of its folder); null to look now.
  bool MayWrite(const DirectoryEntry& entry, const std::string& target, bool& replaces, const Existing* settled);
  // Whether no entry from the one at work up to index may reach index's file:
  // the look at its target taken now then holds at its turn.
  bool SettledAhead(uint32_t index) const;
  // target's folder, held open while the entries go there (one at a time:
  // an archive of thousands of folders holds no more).
  std::shared_ptr<const FolderHandle> FolderOfTarget(const std::string& target) {
    if (const std::string_view folder = FolderPart(target); folder != folder_path_) {
      folder_path_.assign(folder);
      folder_ = FolderHandle::Open(folder_path_);
    }
    return folder_;
  }
  // The schedule's question: whether the entry at index may be decoded ahead.
  bool PlanJob(uint32_t index, DecodeSchedule::JobPlan& job);
  // Tries the known password, then asks, within the attempts.
  void ExtractEncrypted(const DirectoryEntry& entry, const EntryData& data, const std::string& target, bool replaces);
  // Decodes on this thread into out, or a file made for it when null;
  // progress at or below shown has been reported already. With bad_data,
  // damaged data or a CRC mismatch is put there instead of being reported.
  bool WriteHere(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
                 const std::string& target, bool replaces, uint64_t shown, std::unique_ptr<EntryOutput> out,
                 EntryResult* bad_data = nullptr);
  // The worker's result taken as WriteHere would have made it: the same
  // events in the same order, the file renamed into place here unless its
  // worker named it.
  bool WriteFromJob(const DirectoryEntry& entry, DecodeJob& job, const std::string& target, bool replaces);

  const UnzRequest& request_;
  const ByteSource& archive_;
  ReadWindow window_;     // archive_ for this thread's reads; the workers read archive_ itself
  EntryScratch scratch_;  // this thread's; each worker has its own
  Reports reports_;
  const bool test_;
  std::unique_ptr<ExtractionPlan> plan_;
  std::unique_ptr<DecodeSchedule> schedule_;
  LeftoverSweep sweep_;
  std::string folder_path_;  // of folder_, or of the one that would not open
  std::shared_ptr<const FolderHandle> folder_;
  std::string password_;
  bool password_proven_ = false;  // password_ has brought an entry through intact
  bool ask_passwords_ = true;
  int32_t written_ = 0;
  uint32_t current_ = 0;  // the entry at work
  // FileNameKey of the entries planned ahead, by index modulo their count.
  static constexpr uint32_t kKeysAhead = 256;
  uint64_t keys_[kKeysAhead] = {};
  // Per entry with a job: 1 + the Existing its planning found, where that
  // holds at its turn; 0 to look again.
  std::vector<uint8_t> settled_;
};

int32_t Extraction::Run(const Directory& dir) {
  reports_.Directory(dir);
  std::string base = request_.base_dir && *request_.base_dir ? request_.base_dir : ".";
  if (!IsFolder(base)) {
    reports_.Message(UNZ_ERR_BASE_DIR, engine_texts::BaseFolderMissing(base));
    return 0;
  }
  plan_ = std::make_unique<ExtractionPlan>(request_, dir, base);
  if (!test_) sweep_.Sweep(base);
  const auto count = static_cast<uint32_t>(plan_->entries().size());
  uint64_t bytes = 0;
  for (const PlannedEntry& planned : plan_->entries())  // as declared: a lie moves the count of workers, no more
    bytes += std::min(planned.entry->uncompressed_size, UINT64_MAX - bytes);
  schedule_ = std::make_unique<DecodeSchedule>(
      archive_, count, bytes, [this](uint32_t index, DecodeSchedule::JobPlan& job) { return PlanJob(index, job); });
  for (uint32_t index = 0; index < count && !reports_.stopped(); ++index) {
    reports_.At(index, count);
    const DirectoryEntry& entry = *plan_->entries()[index].entry;
    try {
      current_ = index;
      schedule_->Ahead(index);
      ExtractEntry(index);
    } catch (const std::bad_alloc&) {
      reports_.Message(UNZ_ERR_MEMORY, engine_texts::OutOfMemoryExtracting(entry.name), &entry);
    }
    schedule_->Done(index);
  }
  schedule_.reset();  // the jobs of the entries after a stop
  return written_;
}

std::string Extraction::Target(const PlannedEntry& planned) {
  const DirectoryEntry& entry = *planned.entry;
  if (planned.unsafe) {
    reports_.Skipped(entry, UNZ_SKIP_UNSAFE_NAME, engine_texts::Skipped(entry.name, plan_->UnsafeReason(planned)));
    return {};
  }
  if (planned.names_base) return {};  // there already
  ResolvedPath path = plan_->Resolve(planned, test_ ? Walk::Names : Walk::Make, entry.is_directory);
  switch (path.problem) {
    case ResolvedPath::Problem::None:
      return std::move(path.target);
    case ResolvedPath::Problem::Alias:
      AliasSkipped(entry, path.at);
      return {};
    case ResolvedPath::Problem::NotAFolder:
      reports_.Message(UNZ_ERR_WRITE, engine_texts::NotAFolder(path.at), &entry);
      break;
    case ResolvedPath::Problem::FolderMissing:
    case ResolvedPath::Problem::CannotMake:
      reports_.Message(UNZ_ERR_WRITE, engine_texts::CannotCreateFolder(path.at), &entry);
      break;
  }
  reports_.Skipped(entry, UNZ_SKIP_WRITE, engine_texts::Skipped(entry.name, engine_texts::FolderCannotBeCreated));
  return {};
}

bool Extraction::AliasSkipped(const DirectoryEntry& entry, const std::string& path) {
  if (!ReachedByAlias(path)) return false;
  reports_.Skipped(entry, UNZ_SKIP_UNSAFE_NAME, engine_texts::Skipped(entry.name, engine_texts::IsShortName(path)));
  return true;
}

bool Extraction::MayWrite(const DirectoryEntry& entry, const std::string& target, bool& replaces,
                          const Existing* settled) {
  Existing existing = settled ? *settled : JudgeTarget(request_.options, target, ModifiedUtc(entry));
  replaces = existing != Existing::WriteNew;
  switch (existing) {
    case Existing::WriteNew:
    case Existing::Replace:
      return true;
    case Existing::NothingToFreshen:
      return false;
    case Existing::NotAFile:
      reports_.Skipped(entry, UNZ_SKIP_WRITE, engine_texts::Skipped(entry.name, engine_texts::NotAFile));
      return false;
    case Existing::KeepNewer:
      reports_.Skipped(entry, UNZ_SKIP_EXISTS, engine_texts::KeptNotOlder(target));
      return false;
    case Existing::Ask:
      if (reports_.AskOverwrite(entry, target)) return true;
      reports_.Skipped(entry, UNZ_SKIP_EXISTS, engine_texts::KeptExisting(target));
      return false;
  }
  return false;
}

// A job only for an entry whose decoding needs no answer from the caller,
// whose folder is there already and which its target will take: what the
// caller hears of stays with the calling thread, in order. A job whose
// entry is then skipped, or whose turn never comes, is stopped and its file
// deleted, also one its worker named already.
bool Extraction::PlanJob(uint32_t index, DecodeSchedule::JobPlan& job) {
  const PlannedEntry& planned = plan_->entries()[index];
  const DirectoryEntry& entry = *planned.entry;
  keys_[index % kKeysAhead] = planned.name_key;  // every entry's, also of those without a job
  if (entry.is_directory || planned.copy || planned.unsafe || planned.names_base) return false;
  if (entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) return false;
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) return false;
  ResolvedPath path = plan_->Resolve(planned, test_ ? Walk::Names : Walk::Look, test_);
  if (path.problem != ResolvedPath::Problem::None) return false;
  job.entry = &entry;
  if (test_) return plan_->Locate(window_, entry, job.data).empty();
  sweep_.Sweep(FolderPart(path.target));  // before this request's own temporary files are there
  const bool settled = SettledAhead(index);
  Existing existing = Existing::WriteNew;
  // Where no entry before this one may make the file, its create is the
  // look at the target.
  const bool absent = Absent(planned, path.target);
  if (settled && WritesMissing(request_.options)) {
    if (absent) {
      job.create_for = path.target;  // made, and named once whole, by the worker
      job.folder = FolderOfTarget(path.target);
    } else {
      job.output = EntryOutput::CreatePending(path.target, false, FolderOfTarget(path.target));
    }
  }
  if (!job.output && job.create_for.empty()) {
    if (!absent && ReachedByAlias(path.target)) return false;
    existing = absent ? JudgeExisting(request_.options, PathKind::Missing, 0, 0)
                      : JudgeTarget(request_.options, path.target, ModifiedUtc(entry));
    if (existing != Existing::WriteNew && existing != Existing::Replace && existing != Existing::Ask) return false;
    job.output = EntryOutput::CreateBeside(path.target, existing != Existing::WriteNew);
    if (!job.output) return false;  // the calling thread meets the cause and reports it
  }
  // Located only now: a file kept as it is needs none of its data read.
  if (!plan_->Locate(window_, entry, job.data).empty()) return false;
  job.modified = ModifiedUtc(entry);
  if (settled) {
    if (settled_.empty()) settled_.resize(plan_->entries().size());
    settled_[index] = static_cast<uint8_t>(1 + static_cast<int>(existing));
  }
  return true;
}

// Each look of a name that is not there costs a search of the folder (under
// Wine a read of the whole folder, for the case): the look taken at planning
// is kept unless an entry before this one may make or change its file.
bool Extraction::SettledAhead(uint32_t index) const {
  if (index - current_ >= kKeysAhead) return false;
  const uint64_t key = keys_[index % kKeysAhead];
  if (key == 0 && index > current_) return false;
  for (uint32_t before = current_; before < index; ++before)
    if (keys_[before % kKeysAhead] == key || keys_[before % kKeysAhead] == 0) return false;
  return true;
}

void Extraction::ExtractEntry(uint32_t index) {
  const PlannedEntry& planned = plan_->entries()[index];
  const DirectoryEntry& entry = *planned.entry;
  if (planned.copy) {  // before any folder is made or question asked
    reports_.Fault(entry, EntryResult{EntryFault::Damaged, std::string(engine_texts::SharesData), 0});
    return;
  }
  std::string target = Target(planned);
  if (target.empty()) return;
  if (entry.is_directory) {  // made, not counted
    if (!test_ && KindOf(target) != PathKind::Directory && !MakeDirectory(target))
      reports_.Message(UNZ_ERR_WRITE, engine_texts::CannotCreateFolder(target), &entry);
    return;
  }
  if ((entry.flags & kFlagStrongEncryption) || entry.method == kMethodAes) {
    reports_.Skipped(entry, UNZ_SKIP_METHOD, engine_texts::Skipped(entry.name, engine_texts::EncryptionNotSupported));
    return;
  }
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    reports_.Skipped(
        entry, UNZ_SKIP_METHOD,
        engine_texts::Skipped(entry.name, engine_texts::MethodNotSupported(entry.method, MethodName(entry.method))));
    return;
  }
  DecodeJob* job = schedule_->Job(index);
  Existing settled = Existing::WriteNew;
  bool known = index < settled_.size() && settled_[index] != 0;
  if (known) settled = static_cast<Existing>(settled_[index] - 1);
  std::unique_ptr<EntryOutput> out;
  if (!test_) sweep_.Sweep(FolderPart(target));  // before the look, which its listing may spare
  const bool absent = !test_ && !known && Absent(planned, target);
  if (!test_ && !job && !known && WritesMissing(request_.options) && !(entry.flags & kFlagEncrypted))
    out = EntryOutput::CreatePending(target, absent, FolderOfTarget(target));  // its create is the look at the target
  // Nothing was at the target when its file or its job's was made.
  if (!out && !known && !absent && AliasSkipped(entry, target)) return;
  const Existing missing = JudgeExisting(request_.options, PathKind::Missing, 0, 0);
  const Existing* given = known ? &settled : absent ? &missing : nullptr;
  bool replaces = false;
  if (!test_ && !out && !MayWrite(entry, target, replaces, given)) return;
  EntryData data;
  if (job) {
    data = job->data;  // located when the job was planned
  } else if (std::string problem = plan_->Locate(window_, entry, data); !problem.empty()) {
    reports_.Fault(entry, EntryResult{EntryFault::Damaged, problem, 0});
    return;
  }
  if (entry.flags & kFlagEncrypted) return ExtractEncrypted(entry, data, target, replaces);
  reports_.Progress(entry, 0);
  if (job ? WriteFromJob(entry, *job, target, replaces)
          : WriteHere(entry, data, nullptr, target, replaces, 0, std::move(out))) {
    ++written_;
    reports_.Progress(entry, entry.uncompressed_size);
  }
}

void Extraction::ExtractEncrypted(const DirectoryEntry& entry, const EntryData& data, const std::string& target,
                                  bool replaces) {
  uint8_t stored[kEncryptionHeaderLength];
  if (!ReadEncryptionHeader(window_, data, stored)) {
    reports_.Skipped(entry, UNZ_SKIP_DAMAGED,
                     engine_texts::Skipped(entry.name, engine_texts::EncryptionHeaderUnreadable));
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
        reports_.Progress(entry, 0);
        if (WriteHere(entry, data, decryptor.get(), target, replaces, 0, nullptr, trusted ? nullptr : &wrong)) {
          password_ = password;
          password_proven_ = true;
          ++written_;
          reports_.Progress(entry, entry.uncompressed_size);
          return;
        }
        if (wrong.fault == EntryFault::None) return;  // reported: not the password's fault
      }
    }
    if (asked == kPasswordAttempts || !ask_passwords_ || !reports_.can_ask()) break;
    Reports::PasswordAnswer answer = reports_.AskPassword(entry, ++asked, password);
    if (answer == Reports::PasswordAnswer::NoneAndAskNoMore) ask_passwords_ = false;
    if (answer != Reports::PasswordAnswer::Given) break;
    have = true;
  }
  reports_.Skipped(entry, UNZ_SKIP_PASSWORD, engine_texts::Skipped(entry.name, engine_texts::NoOrWrongPassword));
}

bool Extraction::WriteHere(const DirectoryEntry& entry, const EntryData& data, TraditionalDecryptor* decryptor,
                           const std::string& target, bool replaces, uint64_t shown, std::unique_ptr<EntryOutput> out,
                           EntryResult* bad_data) {
  // Two pointers' capture: the std::function made of it needs no allocation.
  const std::pair<const DirectoryEntry*, uint64_t> at{&entry, shown};
  auto progress = [this, &at](uint64_t done) {
    if (done > at.second) reports_.Progress(*at.first, done);
  };
  auto intact = [&](const EntryResult& result) {
    if (bad_data && (result.fault == EntryFault::Checksum || result.fault == EntryFault::Damaged)) {
      *bad_data = result;
      return false;
    }
    return reports_.Fault(entry, result);
  };
  if (test_) {
    NullSink sink;
    return intact(DecodeEntry(window_, entry, data, decryptor, sink, progress, &scratch_));
  }
  sweep_.Sweep(FolderPart(target));
  if (!out && !replaces) out = EntryOutput::CreatePending(target, false, FolderOfTarget(target));
  if (!out) out = EntryOutput::CreateBeside(target, replaces);
  if (!out) {
    reports_.WriteFailed(entry, engine_texts::CannotCreateFile(FolderOf(target)));
    return false;
  }
  if (!intact(DecodeEntry(window_, entry, data, decryptor, out->sink(), progress, &scratch_))) return false;
  if (!out->Finish() || !out->Commit(target, ModifiedUtc(entry), replaces)) {
    reports_.WriteFailed(entry, engine_texts::CannotWrite(target));
    return false;
  }
  return true;
}

bool Extraction::WriteFromJob(const DirectoryEntry& entry, DecodeJob& job, const std::string& target, bool replaces) {
  uint64_t shown = 0;
  schedule_->Wait(job, [&](uint64_t done) {
    shown = done;
    reports_.Progress(entry, done);
  });
  bool whole = job.result.fault == EntryFault::None && (test_ || job.finished);
  if (job.result.fault == EntryFault::Write || job.result.fault == EntryFault::Memory ||
      (job.result.fault == EntryFault::None && !whole)) {
    // Beside the entries ahead, the file may have lacked room on the disk or
    // memory that it has on its own, entry after entry: so it gets that.
    EntryData data = job.data;  // the job goes with the schedule
    schedule_->Stop();
    return WriteHere(entry, data, nullptr, target, replaces, shown, nullptr);
  }
  if (!reports_.Fault(entry, job.result)) return false;
  if (test_) return true;
  // A new file the worker made is in place already, unless its naming failed there.
  if (!job.named && !job.output->Commit(target, 0, replaces)) {  // its time set by the worker
    reports_.WriteFailed(entry, engine_texts::CannotWrite(target));
    return false;
  }
  job.kept = true;
  return true;
}

}  // namespace

int32_t Extract(const UnzRequest& request, const ByteSource& archive) {
  Extraction extraction(request, archive);
  try {
    Directory dir = ReadDirectory(archive);
    return extraction.Run(dir);
  } catch (const std::bad_alloc&) {
    extraction.reports().Message(UNZ_ERR_MEMORY, std::string(engine_texts::OutOfMemory));
    return 0;
  }
}

int32_t Extract(const UnzRequest& request) {
  std::unique_ptr<InputFile> file = InputFile::Open(request.archive_path);
  if (!file) {
    Reports(request).Message(UNZ_ERR_OPEN, engine_texts::CannotOpenArchive(request.archive_path));
    return 0;
  }
  return Extract(request, *file);
}

}  // namespace zipfmt
