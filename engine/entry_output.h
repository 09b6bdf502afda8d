// The writing of one entry, so that a damaged entry never replaces a good
// file and a kill leaves no partial file under a target's name. A new file
// is pending (file_system.h): it takes its name only once the data is whole
// and its CRC holds, in one change to the folder. A file that replaces one
// goes to a temporary file in the target's folder (the names come from
// common/temp_names.h), which is flushed and renamed over the target then.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_reader.h"
#include "engine/file_system.h"

namespace zipfmt {

class EntryOutput {
 public:
  // A pending file for target, or null when something is at target or the
  // system cannot make one (the caller then looks at the target and writes
  // beside it). Only for a target no earlier entry of the request may make:
  // on Windows it holds the name from now on.
  // absent: nothing is at target, as the caller knows already.
  // folder: target's folder held open, or null.
  static std::unique_ptr<EntryOutput> CreatePending(const std::string& target, bool absent = false,
                                                    std::shared_ptr<const FolderHandle> folder = nullptr);
  // A new temporary file in target's folder, or null when none can be made.
  // A name is tried again only when another file has it. A durable one
  // reaches the disk before its rename: it is to replace a file that is
  // there, which a power loss between the rename and the write-back would
  // otherwise leave empty. A new file risks nothing that was there, and a
  // flush per file would cost more than its writing (about 1.3 ms each on
  // ext4).
  static std::unique_ptr<EntryOutput> CreateBeside(const std::string& target, bool durable);
  // For a target nothing is at, as the caller knows, that no earlier entry
  // of the request may make: pending where the system allows, else a
  // temporary file beside it; null when a file came to target meanwhile or
  // none can be made. Safe on any thread.
  static std::unique_ptr<EntryOutput> CreateNew(const std::string& target,
                                                std::shared_ptr<const FolderHandle> folder = nullptr);
  ~EntryOutput();  // closes the file, and deletes it unless it is in place
  EntryOutput(const EntryOutput&) = delete;
  EntryOutput& operator=(const EntryOutput&) = delete;

  EntrySink& sink() { return sink_; }
  // Flushes a durable file, on the thread that wrote it; false when the
  // file may not hold all that was written.
  bool Finish();
  // Sets the modification time (none for 0) before Commit, on the thread
  // that wrote the file.
  void SetModifiedTime(int64_t modified) {
    if (modified && sink_.file) sink_.file->SetModifiedTime(modified);
  }
  // Puts the finished file in place at target, then gives it the
  // modification time (none for 0) and closes it. On any thread: a worker
  // names the new file it made. replaces: a file is there now (a file of
  // this request may have come since the create), so the new one reaches the
  // disk first.
  bool Commit(const std::string& target, int64_t modified, bool replaces);

 private:
  class FileSink final : public EntrySink {
   public:
    bool Write(const uint8_t* data, size_t n) override { return file && file->Write(data, n); }
    std::unique_ptr<OutputFile> file;
  };
  EntryOutput() = default;
  static std::unique_ptr<EntryOutput> Pending(std::unique_ptr<OutputFile> file);  // null for null

  FileSink sink_;
  std::string path_;  // a temporary file's, cleared once renamed into place
  bool pending_ = false;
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
// work in the same folder right now (waiting on a question, say). Keeps what
// else the folder held then, so that a name it lacked needs no look on the
// disk: under Wine each look at a name not there reads the whole folder.
class LeftoverSweep {
 public:
  void Sweep(std::string_view folder);
  // Whether path's folder was swept and held no name that may be path's
  // file then; false when that is not known. key: FileNameKey(path).
  bool Unlisted(std::string_view path, uint64_t key) const;

 private:
  std::map<std::string, std::vector<uint64_t>, std::less<>>
      listed_;                                // by folder: the keys of its names, sorted; 0 first
  std::set<std::string, std::less<>> swept_;  // also the folders that could not be read
  const std::string* last_ = nullptr;         // in swept_: the folder most entries go to next
};

}  // namespace zipfmt
