/*
 * Collects key writes in a backend's working copy and keeps a list of them beside it, so that
 * Commit can replay them when the file's bytes or status have changed since the copy was made.
 */
#include "install/ini_pending_writes.h"

namespace ini {

bool PendingWrites::Add(const KeyWrite& write) {
  if (!pending_) {
    // A file we cannot read is never replaced: its content would be lost.
    if (!CanReplaceContent(file_name_)) return false;
    FileBytes file = ReadFileBytes(file_name_);
    if (file.status == FileBytes::Unreadable || !copy_.StartFrom(file)) return false;
    base_ = std::move(file);
    pending_ = true;
    damaged_ = false;
  }
  if (!copy_.Apply(write)) {
    damaged_ = true;
    return false;
  }
  writes_.push_back(write);
  return true;
}

bool PendingWrites::Rebuild() {
  // Set before the work starts: Commit has already moved the new bytes into base_, so after a
  // failure midway only this flag makes the next Commit rebuild.
  damaged_ = true;
  if (!copy_.StartFrom(base_)) return false;
  for (const KeyWrite& w : writes_)
    if (!copy_.Apply(w)) return false;
  damaged_ = false;
  return true;
}

bool PendingWrites::Commit() {
  if (!pending_) return true;
  FileBytes now = ReadFileBytes(file_name_);
  if (now.status == FileBytes::Unreadable) return false;
  if (damaged_ || now.status != base_.status || now.bytes != base_.bytes) {
    base_ = std::move(now);
    if (!Rebuild()) return false;
  }
  if (!copy_.ReplaceFile()) return false;
  pending_ = false;
  base_ = {};
  writes_.clear();
  return true;
}

}  // namespace ini
