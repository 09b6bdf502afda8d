// The engine's few file operations, on UTF-8 paths: the wide API on Windows,
// POSIX elsewhere. Every failure is a false return, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/name_rules.h"

namespace zipfmt {

// '\' on Windows, '/' elsewhere.
extern const char kPathSeparator;

// Adds name to path as its next part.
inline void AppendPart(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kPathSeparator;
  path += name;
}

inline std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  AppendPart(path, name);
  return path;
}

// The folder a path lies in; "." for a bare name. name_at: LastPartAt(path).
inline std::string_view FolderPart(std::string_view path, size_t name_at) {
  return name_at == 0 ? std::string_view(".") : path.substr(0, name_at - 1);
}
inline std::string_view FolderPart(std::string_view path) { return FolderPart(path, LastPartAt(path)); }
inline std::string FolderOf(const std::string& path) { return std::string(FolderPart(path)); }

enum class PathKind { Missing, File, Directory, Other };

// What the path itself is: a link or junction is Other, never followed.
PathKind KindOf(const std::string& path);
// Whether path is a folder, also through a link: for the base folder, which
// the caller chose.
bool IsFolder(const std::string& path);
// Whether an existing path's last part names it by another name than its
// own: an 8.3 alias on Windows ("ORVEX_~1.BMP" for "orvex_texture.bmp").
// Another case of the same name is no alias. Never true elsewhere.
bool ReachedByAlias(const std::string& path);
// Modification time in seconds since 1970 (UTC); 0 when unknown.
int64_t ModifiedTime(const std::string& path);
bool MakeDirectory(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes a file that no one holds open as an OutputFile (another request's,
// in this process or another): false when one does, or it cannot go.
bool RemoveUnlessHeld(const std::string& path);
// The names directly inside a folder: of its plain files, and of all else
// (folders, links); false when it cannot be read.
bool NamesIn(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& others);
// Renames from over to, replacing a file at to (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, tried again while the file to be
// replaced is open elsewhere for a moment; rename() elsewhere).
bool RenameOver(const std::string& from, const std::string& to);
// An MS-DOS date and time (local time, 4.4.6) in seconds since 1970 (UTC).
int64_t DosToUnixTime(uint16_t dos_date, uint16_t dos_time);

// A folder held open while new files are made in it: on Linux a pending
// file is then made and named relative to it, and no create walks the
// folder's path again. Nothing is held on Windows.
class FolderHandle {
 public:
  // Null where nothing is held, or the folder cannot be opened.
  static std::shared_ptr<const FolderHandle> Open(const std::string& path);
  ~FolderHandle();
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  const std::string& path() const { return path_; }

 private:
  friend class OutputFile;
  FolderHandle() = default;
  std::string path_;
  intptr_t handle_ = -1;
};

class OutputFile {
 public:
  // Creates a new file, failing when the name exists already; exists then
  // tells that case from the others (a folder that may not be written).
  // The open file may be renamed. It is held while open: RemoveUnlessHeld
  // leaves it.
  static std::unique_ptr<OutputFile> CreateNew(const std::string& path, bool& exists);
  // A file that takes the name path only at Name(), and leaves nothing under
  // it when closed before, or when the process is killed: on Windows made at
  // path to be deleted on its close, where that can be withdrawn (Windows 10
  // 1709 on, not Wine 8); on Linux nameless in path's folder (O_TMPFILE).
  // Null with exists when something is at path (also by an 8.3 alias); null
  // without it when the system cannot make one so. absent: nothing is at
  // path, as the caller knows already. folder: path's folder held open
  // (another folder is not used).
  static std::unique_ptr<OutputFile> CreatePending(const std::string& path, bool& exists, bool absent = false,
                                                   std::shared_ptr<const FolderHandle> folder = nullptr);
  ~OutputFile();  // closes without any check; Close() is the checked way
  // Writes all n bytes or fails (a full disk included).
  bool Write(const void* data, size_t n);
  // Hands what was written to the disk, so that a rename after it never
  // puts a file in place whose data a power loss would take back.
  bool Flush();
  // Sets the file's modification time (seconds since 1970, UTC); a write
  // after it would set it again.
  bool SetModifiedTime(int64_t unix_seconds);
  // The free RenameOver for this open file, created at from; on Windows
  // through its own handle where the system allows it.
  bool RenameOver(const std::string& from, const std::string& to);
  // Gives a pending file the name path, as asked at CreatePending: on
  // Windows its own already, the deletion on close withdrawn; on Linux
  // linked there.
  // replace: a file at path goes (one that came since CreatePending also
  // does); on Linux the file is then linked at beside(), a free temporary
  // name in the same folder, and renamed over path, which is never without a
  // file. beside is asked only then: most new files need no such name.
  bool Name(const std::string& path, bool replace, const std::function<std::string()>& beside);
  bool Close();

 private:
  OutputFile() = default;
  intptr_t handle_ = -1;
  std::shared_ptr<const FolderHandle> folder_;  // where it was made, held open
};

#ifdef _WIN32
// Run by CreatePending between its file's create and what it does next:
// where a test puts another request's create.
extern void (*pending_create_interleave)();
#endif

}  // namespace zipfmt
