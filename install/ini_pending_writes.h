// The writes of one access to a configuration file, from the first one to
// the release, the same on every backend. They go into a working copy made
// from the file's bytes, never into the file itself, and reach the file in
// one replacement at the release. The rules that follow:
// - a program ended before the release leaves the file as it was, one ended
//   during it leaves the file either as it was or with every write (the
//   replacement renames a finished, flushed copy over the file);
// - another program's change to the file between the first write and the
//   release is kept: the writes are laid onto the file as it is then;
// - a refused key, or a copy that could not be made again, leaves the keys
//   before it, which a later release still tries.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "install/ini_file_io.h"

namespace ini {

struct KeyWrite {
  std::string section, key, value;
};

// Where a backend keeps the writes until they reach the file.
class WorkingCopy {
 public:
  virtual ~WorkingCopy() = default;
  // Starts over from the file as it is now (its bytes, or that it is
  // missing), with nothing of an earlier copy kept; false when no copy
  // could be made.
  virtual bool StartFrom(const FileBytes& file) = 0;
  // One more key into the copy; false when refused, and the copy may then
  // be damaged.
  virtual bool Apply(const KeyWrite& write) = 0;
  // The file takes the copy's content in one replacement; false when
  // refused, and the file is then as it was.
  virtual bool ReplaceFile() = 0;
};

class PendingWrites {
 public:
  PendingWrites(std::string file_name, WorkingCopy& copy) : file_name_(std::move(file_name)), copy_(copy) {}

  bool Empty() const { return !pending_; }
  // Adds the write to the copy, made at the first one. False when refused:
  // the file may not be replaced (read-only, its folder takes no new file),
  // cannot be read, or the copy refuses the key.
  bool Add(const KeyWrite& write);
  // Every write so far reaches the file, laid onto the file as it is now
  // should it have changed since the first. True when nothing is pending.
  bool Commit();

 private:
  bool Rebuild();

  std::string file_name_;
  WorkingCopy& copy_;
  bool pending_ = false;
  bool damaged_ = false;  // the copy must be made again before it replaces the file
  FileBytes base_;        // the file as the copy was made from it
  std::vector<KeyWrite> writes_;
};

}  // namespace ini
