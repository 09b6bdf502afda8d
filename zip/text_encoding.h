// Entry names and comments to UTF-8 (application note, appendix D).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zipfmt {

// Bytes in IBM code page 437, the format's default, as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 as stored, each byte of an invalid sequence replaced by U+FFFD, so
// that what follows can always convert the result to a wide name.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// One code point, at most U+10FFFF, added to UTF-8 text.
void AppendUtf8(std::string& out, uint32_t cp);
// ASCII reads the same in code page 437 and in UTF-8: nothing to convert.
bool IsAscii(std::string_view bytes);

}  // namespace zipfmt
