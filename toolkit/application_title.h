// The application title: what the task-bar entry and the boxes show.
#pragma once

#include <string>
#include <string_view>

// Lower-cases a text in place; the Win32 side passes the code page's own.
using LowerCaseFunction = void (*)(std::string& text);
void AsciiLowerCase(std::string& text);

// The program file's name without its folder, cut before its first full
// stop, every character after the first in lower case ("INSTALL.EXE" gives
// "Install").
std::string ApplicationTitleFromPath(std::string_view program_path, LowerCaseFunction lower = AsciiLowerCase);
