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
