#include "engine/entry_output.h"

#include <ctime>

#include "common/temp_names.h"
#include "engine/unzdll.h"

namespace zipfmt {
namespace {

// Enough for names taken by chance; a folder that refuses files fails at once.
constexpr int kTempNameTries = 64;

// A temporary file is written and renamed within moments; one this old
// belongs to no running request.
constexpr int64_t kLeftoverSeconds = 60;

}  // namespace

std::unique_ptr<TempOutput> TempOutput::Create(const std::string& folder, bool durable) {
  std::unique_ptr<TempOutput> output(new TempOutput);
  output->durable_ = durable;
  for (int i = 0; i < kTempNameTries; ++i) {
    std::string path = JoinPath(folder, common::TempFileName(UNZ_TEMP_PREFIX, common::NextTempNumber(), UNZ_TEMP_SUFFIX));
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
  bool flushed = !durable_ || sink_.file->Flush();
  bool closed = sink_.file->Close();
  sink_.file.reset();
  return flushed && closed;
}

bool TempOutput::Commit(const std::string& target, int64_t modified) {
  if (sink_.file || path_.empty() || !RenameOver(path_, target)) return false;
  path_.clear();
  // Set only now: until its rename the file's time is that of its last
  // write, by which a request at work in the same folder knows it is young.
  // A file without its time is still the right file.
  if (modified) SetModifiedTime(target, modified);
  return true;
}

void LeftoverSweep::Sweep(const std::string& folder) {
  if (!swept_.insert(folder).second) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const std::string& name : FileNamesIn(folder)) {
    if (!common::IsTempFileName(name, UNZ_TEMP_PREFIX, UNZ_TEMP_SUFFIX)) continue;
    std::string path = JoinPath(folder, name);
    int64_t when = ModifiedTime(path);
    if (when != 0 && now - when > kLeftoverSeconds) RemoveFile(path);
  }
}

}  // namespace zipfmt
