// The byte-order marks that tell a configuration file's encoding, for the
// reader and for the first look the target check takes at the file.
#pragma once

#include <string_view>

namespace ini {

// The marks the profile functions recognise (Wine's behaviour; Windows
// itself reads a UTF-8 mark as part of the first line).
enum class Encoding { Ansi, Utf8Bom, Utf16LeBom };

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

inline Encoding EncodingOf(std::string_view bytes) {
  if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return Encoding::Utf16LeBom;
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return Encoding::Utf8Bom;
  return Encoding::Ansi;
}

}  // namespace ini
