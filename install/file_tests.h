// Folder and file tests and folder creation, on names relative to the
// current directory (narrow ANSI names, as the installer's paths are).
#pragma once

#include <string>

bool FolderExists(const std::string& name);  // exists and is a folder
bool FileExists(const std::string& name);    // exists and is not a folder
bool CreateFolder(const std::string& name);  // one level; false when it fails for any reason
