#include "install/replace_win.h"

#include <algorithm>

namespace ini {

namespace {

// What SetFileAttributes can give the copy; a read-only file is refused
// before it comes to this.
constexpr DWORD kCarried =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Wine's ReplaceFile moves the file aside, deletes it and only then renames
// the replacement into place, carrying nothing over: a program ended in
// between leaves no Aircraft.cfg at all. Its rename alone is atomic, and
// with the attributes carried over beforehand it keeps all that Wine's
// ReplaceFile would keep.
bool UnderWine() {
  static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

}  // namespace

bool ReplaceThroughReplaceFile(const std::string& name, const std::string& copy) {
  const std::string backup = copy + ".old";
  if (ReplaceFileA(name.c_str(), copy.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    DeleteFileA(backup.c_str());
    return true;
  }
  if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExA(backup.c_str(), name.c_str(), 0);
  return false;
}

bool WriteAll(HANDLE handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
}

bool MayReplace(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool ReplaceKeepingIdentity(const std::string& name, const std::string& copy) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // No file to keep anything of; one that appeared meanwhile is not replaced.
    return GetLastError() == ERROR_FILE_NOT_FOUND && MoveFileExA(copy.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  if (!MayReplace(name)) return false;
  const DWORD carried = attributes & kCarried;
  const DWORD has = GetFileAttributesA(copy.c_str());
  if (has == INVALID_FILE_ATTRIBUTES) return false;
  if ((has & kCarried) != carried && !SetFileAttributesA(copy.c_str(), carried ? carried : FILE_ATTRIBUTE_NORMAL))
    return false;
  if (UnderWine()) return MoveFileExA(copy.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return ReplaceThroughReplaceFile(name, copy);
}

}  // namespace ini
