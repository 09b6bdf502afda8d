// Entry names and comments to UTF-8 (application note, appendix D).
#pragma once

#include <string>

namespace zipfmt {

// Bytes in IBM code page 437, the format's default, as UTF-8.
std::string Cp437ToUtf8(const std::string& bytes);
// UTF-8 as stored, each byte of an invalid sequence replaced by U+FFFD, so
// that what follows can always convert the result to a wide name.
std::string SanitizeUtf8(const std::string& bytes);
bool IsValidUtf8(const std::string& bytes);

}  // namespace zipfmt
