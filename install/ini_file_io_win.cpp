#include <windows.h>

#include <algorithm>

#include "install/ini_file_io.h"

namespace ini {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};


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
    if (stamp) *stamp = {};
    return out;
  }
  char buffer[65536];
  while (out.bytes.size() < limit) {
    DWORD n = 0;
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

bool ReplaceFileContent(const std::string& name, const std::string& bytes) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return false;
  const size_t slash = name.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  char temp[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "ini", 0, temp) == 0) return false;
  Handle h(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const bool written = h.get() != INVALID_HANDLE_VALUE && WriteAll(h.get(), bytes) && FlushFileBuffers(h.get());
  if (h.get() == INVALID_HANDLE_VALUE || !h.Close() || !written ||
      !MoveFileExA(temp, name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp);
    return false;
  }
  return true;
}

bool WriteAll(void* handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace ini
