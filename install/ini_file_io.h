// The file access of our own INI reader and writer: a whole-file read and
// an atomic replacement, on names relative to the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ini {

// What identifies one state of a file without reading it: which file it is,
// its size and its change times. A file changed twice within one tick of
// the clock keeps its stamp, so a stamp is only trusted once the file has
// settled: its last change lies so far back that any later one shows.
struct FileStamp {
  bool exists = false;
  bool settled = false;
  uint64_t device = 0, file = 0, size = 0, modified = 0, changed = 0;
  bool operator==(const FileStamp&) const = default;
};

// Longer than the coarsest clock a file system keeps change times in
// (FAT's two seconds).
inline constexpr uint64_t kSettleSeconds = 3;

// The stamp of the file as it is now; exists is false when it is missing or a folder.
FileStamp StampOf(const std::string& name);

struct FileBytes {
  enum Status { Ok, Missing, Unreadable };
  Status status = Missing;
  std::string bytes;
};

// At most limit bytes of the file, or why there are none. A file that another
// process holds without sharing is Unreadable.
// The stamp, when given, is taken before the first byte is read, so a
// change during the read shows as a new stamp next time.
FileBytes ReadFileBytes(const std::string& name, size_t limit = static_cast<size_t>(-1), FileStamp* stamp = nullptr);

// Whether ReplaceFileContent may go ahead: the file, when there is one, is
// a file without the read-only mark that this process may write, and its
// folder takes a new file. Asked before the first write, so that a refusal
// comes before anything is written.
bool CanReplaceContent(const std::string& name);

// Gives the file the new content through a temporary file in the same
// folder, flushed to disk and renamed over it, so the file is either as it
// was or complete; it keeps its mode (its attributes on Windows). False
// when the file is read-only or any step fails; the file is then as it was.
bool ReplaceFileContent(const std::string& name, const std::string& bytes);

}  // namespace ini
