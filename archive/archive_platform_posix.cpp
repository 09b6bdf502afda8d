#include "archive/archive_platform.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/native_path.h"

namespace archive_platform {
namespace {

bool Stat(const std::string& name, struct stat& st) { return stat(common::NativePath(name).c_str(), &st) == 0; }

class PosixLibrary : public Library {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }
  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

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
  if (cwd.empty()) return {};
  return cwd + "/" + native;
}

std::vector<std::string> FallbackEngineFolders() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<size_t>(n));
  return {exe.substr(0, exe.find_last_of('/'))};
}

std::unique_ptr<Library> LoadLibraryFile(const std::string& name) {
  const std::string path = EnginePath(name);
  if (path.empty()) return nullptr;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::make_unique<PosixLibrary>(handle);
}

}  // namespace archive_platform
