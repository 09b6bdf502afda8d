#include "engine/entry_output.h"

#include <algorithm>

#include "common/temp_names.h"
#include "zip/name_rules.h"
#include "engine/unzdll.h"

namespace zipfmt {
namespace {

// Enough for names taken by chance; a folder that refuses files fails at once.
constexpr int kTempNameTries = 64;

std::string TempPathBeside(const std::string& target) {
  return JoinPath(FolderOf(target), common::TempFileName(UNZ_TEMP_PREFIX, common::NextTempNumber(), UNZ_TEMP_SUFFIX));
}

}  // namespace

std::unique_ptr<EntryOutput> EntryOutput::CreatePending(const std::string& target, bool absent,
                                                        std::shared_ptr<const FolderHandle> folder) {
  bool exists = false;
  return Pending(OutputFile::CreatePending(target, exists, absent, std::move(folder)));
}

std::unique_ptr<EntryOutput> EntryOutput::Pending(std::unique_ptr<OutputFile> file) {
  if (!file) return nullptr;
  std::unique_ptr<EntryOutput> output(new EntryOutput);
  output->sink_.file = std::move(file);
  output->pending_ = true;
  return output;
}

std::unique_ptr<EntryOutput> EntryOutput::CreateBeside(const std::string& target, bool durable) {
  std::unique_ptr<EntryOutput> output(new EntryOutput);
  output->durable_ = durable;
  for (int i = 0; i < kTempNameTries; ++i) {
    std::string path = TempPathBeside(target);
    bool exists = false;
    output->sink_.file = OutputFile::CreateNew(path, exists);
    if (output->sink_.file) {
      output->path_ = std::move(path);
      return output;
    }
    if (!exists) break;
  }
  return nullptr;
}

std::unique_ptr<EntryOutput> EntryOutput::CreateNew(const std::string& target,
                                                    std::shared_ptr<const FolderHandle> folder) {
  bool exists = false;
  std::unique_ptr<EntryOutput> output = Pending(OutputFile::CreatePending(target, exists, true, std::move(folder)));
  return output || exists ? std::move(output) : CreateBeside(target, false);
}

EntryOutput::~EntryOutput() {
  sink_.file.reset();  // Windows deletes no open file; a pending one goes with its close
  if (!path_.empty()) RemoveFile(path_);
}

bool EntryOutput::Finish() {
  if (!sink_.file) return false;
  if (durable_ && !flushed_) flushed_ = sink_.file->Flush();
  return !durable_ || flushed_;
}

bool EntryOutput::Commit(const std::string& target, int64_t modified, bool replaces) {
  if (!sink_.file || (!pending_ && path_.empty())) return false;
  if (replaces && !flushed_ && !(flushed_ = sink_.file->Flush())) return false;
  if (pending_) {
    if (!sink_.file->Name(target, replaces, [&] { return TempPathBeside(target); })) return false;
    pending_ = false;
  } else {
    if (!sink_.file->RenameOver(path_, target)) return false;
    path_.clear();
  }
  // A file without its time is still the right file.
  if (modified) sink_.file->SetModifiedTime(modified);
  bool closed = sink_.file->Close();
  sink_.file.reset();
  // A file system that reports a failed write only at the close: a new file
  // goes again, since nothing was there; one that replaced a file had its
  // data on the disk before the rename.
  if (!closed && !replaces) RemoveFile(target);
  return closed;
}

void LeftoverSweep::Sweep(std::string_view folder_part) {
  if (last_ && *last_ == folder_part) return;
  if (auto at = swept_.find(folder_part); at != swept_.end()) {
    last_ = &*at;
    return;
  }
  const std::string folder(folder_part);
  last_ = &*swept_.insert(folder).first;
  std::vector<std::string> files, others;
  if (!NamesIn(folder, files, others)) return;
  std::vector<uint64_t> keys;
  keys.reserve(files.size() + others.size());
  for (const std::string& name : others) keys.push_back(FileNameKey(name));
  for (const std::string& name : files) {
    if (common::IsTempFileName(name, UNZ_TEMP_PREFIX, UNZ_TEMP_SUFFIX) && RemoveUnlessHeld(JoinPath(folder, name)))
      continue;
    keys.push_back(FileNameKey(name));
  }
  std::sort(keys.begin(), keys.end());
  listed_[folder] = std::move(keys);
}

bool LeftoverSweep::Unlisted(std::string_view path, uint64_t key) const {
  auto at = listed_.find(FolderPart(path));
  if (key == 0 || at == listed_.end()) return false;
  const std::vector<uint64_t>& keys = at->second;
  // A name of key 0 (not ASCII, or with '~') is not told apart: the folder
  // then gets looked at.
  return (keys.empty() || keys.front() != 0) && !std::binary_search(keys.begin(), keys.end(), key);
}

}  // namespace zipfmt
