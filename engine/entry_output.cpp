#include "engine/entry_output.h"

#include "common/temp_names.h"
#include "engine/unzdll.h"

namespace zipfmt {
namespace {

// Enough for names taken by chance; a folder that refuses files fails at once.
constexpr int kTempNameTries = 64;

}  // namespace

std::unique_ptr<TempOutput> TempOutput::Create(const std::string& folder, bool durable) {
  std::unique_ptr<TempOutput> output(new TempOutput);
  output->durable_ = durable;
  for (int i = 0; i < kTempNameTries; ++i) {
    std::string path =
        JoinPath(folder, common::TempFileName(UNZ_TEMP_PREFIX, common::NextTempNumber(), UNZ_TEMP_SUFFIX));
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

TempOutput::~TempOutput() {
  sink_.file.reset();  // Windows deletes no open file
  if (!path_.empty()) RemoveFile(path_);
}

bool TempOutput::Finish() {
  if (!sink_.file) return false;
  if (durable_ && !flushed_) flushed_ = sink_.file->Flush();
  return !durable_ || flushed_;
}

bool TempOutput::Commit(const std::string& target, int64_t modified, bool replaces) {
  if (!sink_.file || path_.empty()) return false;
  if (replaces && !flushed_ && !(flushed_ = sink_.file->Flush())) return false;
  if (!sink_.file->RenameOver(path_, target)) return false;
  path_.clear();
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

void LeftoverSweep::Sweep(const std::string& folder) {
  if (!swept_.insert(folder).second) return;
  for (const std::string& name : FileNamesIn(folder))
    if (common::IsTempFileName(name, UNZ_TEMP_PREFIX, UNZ_TEMP_SUFFIX)) RemoveUnlessHeld(JoinPath(folder, name));
}

}  // namespace zipfmt
