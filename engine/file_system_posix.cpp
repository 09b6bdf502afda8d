#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/file_system.h"

namespace zipfmt {

const char kPathSeparator = '/';

PathKind KindOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReachedByAlias(const std::string&) { return false; }

int64_t ModifiedTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtime);
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether path still names the open file fd: a sweep may have removed it
// between the open and the lock.
bool StillNames(int fd, const std::string& path) {
  struct stat at_path, open;
  return lstat(path.c_str(), &at_path) == 0 && fstat(fd, &open) == 0 && SameFile(at_path, open);
}

}  // namespace

// An OutputFile holds a lock on its file (flock: per open file, so also
// against a second request in this process), taken at once after the create.
bool RemoveUnlessHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool removed = flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNames(fd, path) && unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

bool NamesIn(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& others) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The kind from the folder itself where the file system gives it: a
    // folder of thousands of files then costs no stat per name.
    bool file =
        entry->d_type == DT_REG || (entry->d_type == DT_UNKNOWN && KindOf(folder + "/" + name) == PathKind::File);
    (file ? files : others).push_back(std::move(name));
  }
  closedir(dir);
  return true;
}

bool RenameOver(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

int64_t DosToUnixTime(uint16_t dos_date, uint16_t dos_time) {
  // mktime() reads the time zone again on each call under a lock of the C
  // library's own, which ThreadSanitizer does not see; two requests at once
  // then look like a race. Under a lock of ours they are seen not to be.
  // An archive's entries mostly share one or a few times: the last one is
  // kept (the zone of a running install does not change), which spares the
  // zone file's stat and mktime() for most files.
  static std::mutex time_zone;
  static uint32_t last_dos = 0;  // 0: no date has day 0, so none is kept yet
  static int64_t last_value = 0;
  const uint32_t dos = (uint32_t{dos_date} << 16) | dos_time;
  std::lock_guard<std::mutex> lock(time_zone);
  if (dos == last_dos && dos != 0) return last_value;
  struct tm t = {};
  t.tm_year = ((dos_date >> 9) & 0x7f) + 80;
  t.tm_mon = ((dos_date >> 5) & 0x0f) - 1;
  t.tm_mday = dos_date & 0x1f;
  t.tm_hour = (dos_time >> 11) & 0x1f;
  t.tm_min = (dos_time >> 5) & 0x3f;
  t.tm_sec = (dos_time & 0x1f) * 2;
  t.tm_isdst = -1;
  time_t value = mktime(&t);
  last_dos = dos;
  last_value = value == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(value);
  return last_value;
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path, bool& exists) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  exists = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  // Between the create and the lock a sweep may take the file for a leftover
  // and remove it: then the name is tried again, as if it had been taken.
  int locked;
  while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0 || !StillNames(fd, path)) {
    exists = locked == 0;
    close(fd);
    return nullptr;
  }
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->handle_ = fd;
  return file;
}

std::shared_ptr<const FolderHandle> FolderHandle::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::shared_ptr<FolderHandle> folder(new FolderHandle);
  folder->path_ = path;
  folder->handle_ = fd;
  return folder;
}

FolderHandle::~FolderHandle() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::unique_ptr<OutputFile> OutputFile::CreatePending(const std::string& path, bool& exists, bool absent,
                                                      std::shared_ptr<const FolderHandle> folder) {
  const size_t name_at = LastPartAt(path);
  if (folder && folder->path() != FolderPart(path, name_at)) folder.reset();
  const int at = folder ? static_cast<int>(folder->handle_) : AT_FDCWD;
  const char* name = folder ? path.c_str() + name_at : path.c_str();
  struct stat st;
  exists = !absent && fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) return nullptr;
  // An older kernel links through /proc at Name(); without it (a bare
  // chroot) the file could not be named.
  static const bool can_link = access("/proc/self/fd", F_OK) == 0;
  if (!can_link) return nullptr;
  // File systems without O_TMPFILE refuse it (EOPNOTSUPP, EISDIR, EINVAL).
  const int fd = folder ? openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                        : open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->handle_ = fd;
  file->folder_ = std::move(folder);
  return file;
}

namespace {

// Links the nameless file fd at to, in the folder at (or AT_FDCWD).
// Straight from the descriptor where the kernel allows it (Linux 6.10 on,
// for the one who opened it): the way through /proc/self/fd costs the
// look-up of a /proc path, a third of a small file's time. Older kernels
// refuse it with ENOENT, and are then linked through /proc from then on.
bool LinkNameless(int fd, int at, const char* to) {
  static std::atomic<bool> by_descriptor{true};
  if (by_descriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", at, to, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
  }
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, at, to, AT_SYMLINK_FOLLOW) != 0) return false;
  by_descriptor.store(false, std::memory_order_relaxed);
  return true;
}

}  // namespace

bool OutputFile::Name(const std::string& path, bool replace, const std::function<std::string()>& beside) {
  auto link_at = [&](const std::string& to) {
    // Relative to the folder held, where to lies in it.
    const size_t name_at = LastPartAt(to);
    const bool in_folder = folder_ && folder_->path() == FolderPart(to, name_at);
    return LinkNameless(static_cast<int>(handle_), in_folder ? static_cast<int>(folder_->handle_) : AT_FDCWD,
                        in_folder ? to.c_str() + name_at : to.c_str());
  };
  if (!replace) {
    if (link_at(path)) return true;
    if (errno != EEXIST) return false;
    // A file came to path meanwhile: it is replaced as any other, the new
    // file on the disk first.
    if (!Flush()) return false;
  }
  // Held like the others once it has a temporary name: a sweep leaves it.
  while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {
  }
  const std::string temporary = beside();
  if (!link_at(temporary)) return false;
  if (rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool OutputFile::Write(const void* data, size_t n) {
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t put = write(static_cast<int>(handle_), in, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool OutputFile::Flush() { return fdatasync(static_cast<int>(handle_)) == 0; }

bool OutputFile::SetModifiedTime(int64_t unix_seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unix_seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return futimens(static_cast<int>(handle_), times) == 0;
}

bool OutputFile::RenameOver(const std::string& from, const std::string& to) { return zipfmt::RenameOver(from, to); }

bool OutputFile::Close() {
  int fd = static_cast<int>(handle_);
  handle_ = -1;
  return close(fd) == 0;
}

}  // namespace zipfmt
