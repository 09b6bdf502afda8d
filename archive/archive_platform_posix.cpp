/*
 * Answers the component's file tests and name conversions with POSIX calls. Names pass through
 * common::NativePath before the system sees them, and EnginePath leans on CurrentFolder to
 * complete a relative one.
 */
#include "archive/archive_platform.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/native_path.h"

namespace archive_platform {
namespace {

bool Stat(const std::string& name, struct stat& st) { return stat(common::NativePath(name).c_str(), &st) == 0; }

}  // namespace

bool IsFile(const std::string& name) {
  struct stat st {};
  return Stat(name, st) && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& name) {
  struct stat st {};
  return Stat(name, st) && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Natively both sides take the same bytes.
std::string EngineText(const std::string& ansi) { return ansi; }
std::string InstallerText(const std::string& utf8) { return utf8; }

std::string EnginePath(const std::string& name) {
  const std::string native = common::NativePath(name);
  if (native.empty()) return {};
  if (native.front() == '/') return native;
  const std::string cwd = CurrentFolder();
  // Without a current directory the join below would turn a relative name into a path from the
  // root.
  if (cwd.empty()) return {};
  return cwd + "/" + native;
}

std::vector<std::string> FallbackEngineFolders() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<size_t>(n));
  // For "/opt/app/setup" the list holds "/opt/app".
  return {exe.substr(0, exe.find_last_of('/'))};
}

}  // namespace archive_platform
