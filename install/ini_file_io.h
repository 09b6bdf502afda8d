// The file access of our own INI reader and writer: a whole-file read and
// an atomic replacement, on names relative to the current directory.
#pragma once

#include <cstddef>
#include <string>

namespace ini {

struct FileBytes {
  enum Status { Ok, Missing, Unreadable };
  Status status = Missing;
  std::string bytes;
};

// At most limit bytes of the file, or why there are none. A file that another
// process holds without sharing is Unreadable.
FileBytes ReadFileBytes(const std::string& name, size_t limit = static_cast<size_t>(-1));

// Gives the file the new content through a temporary file in the same
// folder, flushed to disk and renamed over it, so the file is either as it
// was or complete. False when the file is read-only or any step fails; the
// file is then as it was.
bool ReplaceFileContent(const std::string& name, const std::string& bytes);

}  // namespace ini
