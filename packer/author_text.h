// The author's text files (livery.cfg, welcome.txt) as typed: ANSI bytes,
// UTF-8 with or without a mark, or UTF-16 with a mark. The simulator's
// files on a Western Windows, and the installer's windows, are in
// Windows-1252, so every form is turned into it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct AuthorText {
  std::string text;                 // Windows-1252 bytes, without a mark
  std::vector<std::string> errors;  // empty when the whole file converted
};

// `file` names the file in the messages.
AuthorText ToWindows1252(std::string_view bytes, std::string_view file);

// Windows-1252 text as UTF-8, in which the packer reports: its messages
// quote the author's values, and name files as the system names them.
std::string Windows1252ToUtf8(std::string_view text);
