// The platform pieces the archive component needs: file and folder tests,
// names in the engine's form. Names come in as the
// installer writes them (ANSI code page, backslashes, relative to the current
// directory); the engine and the ZIP reader take full UTF-8 paths.
#pragma once

#include <string>
#include <vector>

namespace archive_platform {

bool IsFile(const std::string& name);    // exists and is not a folder
bool IsFolder(const std::string& name);  // exists and is a folder

// The full path of a name, UTF-8, in the platform's own form; empty when
// it cannot be formed.
std::string EnginePath(const std::string& name);
// The process's current directory, as EnginePath gives it.
std::string CurrentFolder();
// A text between the installer's code page and the engine's UTF-8.
std::string EngineText(const std::string& ansi);
std::string InstallerText(const std::string& utf8);

// Where the engine is looked for when the data folder holds none: the
// program's own folder and, on Windows, the system folder. Never the
// current directory or PATH, where anyone may have put a library.
std::vector<std::string> FallbackEngineFolders();

}  // namespace archive_platform
