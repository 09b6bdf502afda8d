// The writing of one entry: its data goes to a temporary file in the
// target's folder, which is flushed and renamed over the target only once
// the data is whole and its CRC holds, so a damaged entry or a power loss
// never replaces a good file. The names come from common/temp_names.h.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/entry_reader.h"
#include "engine/file_system.h"

namespace zipfmt {

class TempOutput {
 public:
  // A new temporary file in folder, or null when none can be made. A name
  // is tried again only when another file has it. A durable one reaches the
  // disk before its rename: it is to replace a file that is there, which a
  // power loss between the rename and the write-back would otherwise leave
  // empty. A new file risks nothing that was there, and a flush per file
  // would cost more than its writing (about 1.3 ms each on ext4).
  static std::unique_ptr<TempOutput> Create(const std::string& folder, bool durable);
  ~TempOutput();  // closes the file, and deletes it unless it was renamed into place
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  EntrySink& sink() { return sink_; }
  // Flushes a durable file, on the thread that wrote it; false when the
  // file may not hold all that was written.
  bool Finish();
  // Renames the finished file over target, then gives it the modification
  // time (none for 0) and closes it.
  // replaces: a file is there now (a file of this request may have come
  // since Create), so the new one reaches the disk first.
  bool Commit(const std::string& target, int64_t modified, bool replaces);

 private:
  class FileSink final : public EntrySink {
   public:
    bool Write(const uint8_t* data, size_t n) override { return file && file->Write(data, n); }
    std::unique_ptr<OutputFile> file;
  };
  TempOutput() = default;

  FileSink sink_;
  std::string path_;  // cleared once renamed into place
  bool durable_ = false;
  bool flushed_ = false;
};

// Decodes into nothing: a test of the archive writes no file.
class NullSink final : public EntrySink {
 public:
  bool Write(const uint8_t*, size_t) override { return true; }
};

// Deletes, once per folder, the temporary files a killed run left there:
// only those no request holds open, since one may be another request's, at
// work in the same folder right now (waiting on a question, say).
class LeftoverSweep {
 public:
  void Sweep(const std::string& folder);

 private:
  std::set<std::string> swept_;
};

}  // namespace zipfmt
