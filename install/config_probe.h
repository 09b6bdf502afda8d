// The first look the target check takes at the configuration file, before
// any profile function reads it.
#pragma once

#include <string>

enum class ConfigFileProbe {
  Readable,
  // Held by another program without sharing, or access denied: the profile
  // functions would read it as empty and report no error.
  Unreadable,
  // Begins with the UTF-8 byte-order mark, which Windows' profile functions
  // take for part of the first line, hiding a section header there.
  Utf8Marked,
  // Holds NUL bytes outside a UTF-16 text: the profile functions cut a line
  // at its first NUL and, rewriting the file, lose the rest of that line.
  NulBytes,
};
ConfigFileProbe ProbeConfigFile(const std::string& file_name);
