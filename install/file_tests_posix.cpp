#include "install/file_tests.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

// The installer's names use Windows separators.
std::string Native(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

bool FolderExists(const std::string& name) {
  struct stat st {};
  return stat(Native(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return stat(Native(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& name) { return mkdir(Native(name).c_str(), 0777) == 0; }
