#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/native_path.h"
#include "install/ini_file_io.h"

namespace ini {

namespace {

using common::NativePath;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a full disk shows as a short write
    done += static_cast<size_t>(n);
  }
  return true;
}

FileStamp StampFrom(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.device = st.st_dev;
  s.file = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  s.modified = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + st.st_mtim.tv_nsec;
  s.changed = static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000u + st.st_ctim.tv_nsec;
  // Every change moves the status change time to now, and nobody can set it
  // back, so it alone tells when the file settled.
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  s.settled = now.tv_sec > st.st_ctim.tv_sec + static_cast<time_t>(kSettleSeconds);
  return s;
}

}  // namespace

FileStamp StampOf(const std::string& name) {
  struct stat st {};
  if (stat(NativePath(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  return StampFrom(st);
}

FileBytes ReadFileBytes(const std::string& name, size_t limit, FileStamp* stamp) {
  if (stamp) *stamp = {};
  FileBytes out;
  Descriptor fd(open(NativePath(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    out.status = errno == ENOENT || errno == ENOTDIR ? FileBytes::Missing : FileBytes::Unreadable;
    return out;
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    out.status = FileBytes::Unreadable;
    return out;
  }
  if (stamp) *stamp = StampFrom(st);
  out.bytes.reserve(std::min<size_t>(limit, static_cast<size_t>(st.st_size)));
  char buffer[65536];
  while (out.bytes.size() < limit) {
    const ssize_t n = read(fd.get(), buffer, std::min(sizeof buffer, limit - out.bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.bytes.clear();
      out.status = FileBytes::Unreadable;
      return out;
    }
    if (n == 0) break;
    out.bytes.append(buffer, static_cast<size_t>(n));
  }
  out.status = FileBytes::Ok;
  return out;
}

namespace {

// A read-only file stays untouched, as the profile functions leave it, even
// for a user (root) whom the system would let write it.
bool MayReplace(const std::string& path, mode_t& mode) {
  mode = 0666 & ~0022;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  mode = st.st_mode & 07777;
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// A temporary file beside the file, made and opened, when the file may be
// replaced (its mode for the replacement in mode); -1 when not, or when the
// folder takes no new file.
int OpenTemporaryBeside(const std::string& path, std::vector<char>& temp, mode_t& mode) {
  if (!MayReplace(path, mode)) return -1;
  temp.assign(path.begin(), path.end());
  const std::string suffix = ".XXXXXX";
  temp.insert(temp.end(), suffix.begin(), suffix.end());
  temp.push_back('\0');
  return mkostemp(temp.data(), O_CLOEXEC);
}

}  // namespace

bool CanReplaceContent(const std::string& name) {
  std::vector<char> temp;
  mode_t mode;
  Descriptor fd(OpenTemporaryBeside(NativePath(name), temp, mode));
  if (fd.get() < 0) return false;
  unlink(temp.data());
  return true;
}

bool ReplaceFileContent(const std::string& name, const std::string& bytes) {
  const std::string path = NativePath(name);
  std::vector<char> temp;
  mode_t mode;
  Descriptor fd(OpenTemporaryBeside(path, temp, mode));
  if (fd.get() < 0) return false;
  const bool written = fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
  if (!fd.Close() || !written || rename(temp.data(), path.c_str()) != 0) {
    unlink(temp.data());
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  Descriptor dir(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());
  return true;
}

}  // namespace ini
