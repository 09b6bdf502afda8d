/*
 * Tests names through stat, which follows symbolic links, so a link to a folder counts as a
 * folder.
 */
#include "install/file_tests.h"

#include <sys/stat.h>

#include "common/native_path.h"

using common::NativePath;

bool FolderExists(const std::string& name) {
  struct stat st {};
  return stat(NativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return stat(NativePath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The process's umask may clear bits of 0777.
bool CreateFolder(const std::string& name) { return mkdir(NativePath(name).c_str(), 0777) == 0; }
