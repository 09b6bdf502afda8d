/*
 * Reads whole files and replaces their content on Windows. A read can take a stamp first, by which
 * its caller can later tell whether the file has changed. New content goes to a temporary file in
 * the same folder, which is flushed, closed and only then swapped in; CanReplaceContent tries the
 * conditions for this beforehand and leaves the content alone.
 */
#include <windows.h>

#include <algorithm>

#include "install/ini_file_io.h"
#include "install/replace_win.h"

namespace ini {

namespace {

// Without FILE_SHARE_WRITE the open would fail while another program has the file open for
// writing.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// From the attributes alone: opening a handle costs a round trip to the
// server under Wine, about 250 times as much. Without the file's index a
// replacement shows by its own creation time.
FileStamp StampOf(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {};
  auto join = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
  FileStamp s;
  s.exists = true;
  s.size = join(data.nFileSizeHigh, data.nFileSizeLow);
  s.modified = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  s.changed = join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const uint64_t now = join(now_time.dwHighDateTime, now_time.dwLowDateTime);
  const uint64_t ticks_per_second = 10000000;  // FILETIME counts 100 ns
  // The later time counts, since a fresh copy can carry an old write time. With that time at
  // second 100, the file is settled once the clock passes second 103.
  s.settled = now > std::max(s.modified, s.changed) + kSettleSeconds * ticks_per_second;
  return s;
}

FileBytes ReadFileBytes(const std::string& name, size_t limit, FileStamp* stamp) {
  FileBytes out;
  // Taken before the open: a change after it shows as a new stamp next time.
  if (stamp) *stamp = StampOf(name);
  Handle h(CreateFileA(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    out.status = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? FileBytes::Missing : FileBytes::Unreadable;
    // The attributes may have been readable although the open failed; no stamp may stand for bytes
    // never read.
    if (stamp) *stamp = {};
    return out;
  }
  char buffer[65536];
  while (out.bytes.size() < limit) {
    DWORD n = 0;
    // With a limit of 70000 the first pass asks for 65536 bytes and the next for 4464.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof buffer, limit - out.bytes.size()));
    if (!ReadFile(h.get(), buffer, want, &n, nullptr)) {
      out.bytes.clear();
      out.status = FileBytes::Unreadable;
      return out;
    }
    if (n == 0) break;
    out.bytes.append(buffer, n);
  }
  out.status = FileBytes::Ok;
  return out;
}

bool CanReplaceContent(const std::string& name) {
  if (!MayReplace(name)) return false;
  if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    Handle probe(
        CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (probe.get() == INVALID_HANDLE_VALUE) return false;
  }
  char temp[MAX_PATH];
  // Given 0 as its number, the call creates the file itself, which proves that the folder takes
  // one.
  if (GetTempFileNameA(FolderOf(name).c_str(), "ini", 0, temp) == 0) return false;
  DeleteFileA(temp);
  return true;
}

bool ReplaceFileContent(const std::string& name, const std::string& bytes) {
  if (!MayReplace(name)) return false;
  char temp[MAX_PATH];
  if (GetTempFileNameA(FolderOf(name).c_str(), "ini", 0, temp) == 0) return false;
  Handle h(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const bool written = h.get() != INVALID_HANDLE_VALUE && WriteAll(h.get(), bytes) && FlushFileBuffers(h.get());
  // The handle shares nothing, so it must be closed before the swap can use the file.
  if (h.get() == INVALID_HANDLE_VALUE || !h.Close() || !written || !ReplaceKeepingIdentity(name, temp)) {
    DeleteFileA(temp);
    return false;
  }
  return true;
}

}  // namespace ini
