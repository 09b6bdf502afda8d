/*
 * Answers both tests from the name's attributes, without opening the file.
 */
#include "install/file_tests.h"

#include <windows.h>

bool FolderExists(const std::string& name) {
  const DWORD a = GetFileAttributesA(name.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing name would pass
  // as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& name) {
  const DWORD a = GetFileAttributesA(name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CreateFolder(const std::string& name) { return CreateDirectoryA(name.c_str(), nullptr) != 0; }
