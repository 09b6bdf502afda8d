/*
 * Converts an author's file by way of code points: the mark, or the bytes themselves when there is
 * none, decide the decoder, and each code point is then looked up in Windows-1252. Text that needs
 * no decoding passes through byte for byte. A marked file that cannot be decoded gives one error
 * and no text. The way back to UTF-8 uses the same table.
 */
#include "packer/author_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "packer/packer_texts.h"
#include "zip/text_encoding.h"

namespace {

// Windows-1252's characters 0x80 to 0x9F; 0 where it has none. The others
// above 0x7F are Latin-1's.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The table's index plus 0x80 is the byte: U+20AC stands at index 0 and gives 0x80. A code point
// from U+0080 to U+009F is not in the table and gives nothing.
std::optional<char> Windows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// "U+0159 'ř'"; a control character is named by its number alone.
std::string Named(char32_t c) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return number;
  std::string named = std::string(number) + " '";
  zipfmt::AppendUtf8(named, c);
  return named + "'";
}

// The code points of UTF-8 text, or nothing when it is not UTF-8.
std::optional<std::u32string> FromUtf8(std::string_view b) {
  if (!zipfmt::IsValidUtf8(b)) return std::nullopt;
  std::u32string out;
  for (size_t i = 0; i < b.size();) {
    const unsigned char lead = static_cast<unsigned char>(b[i]);
    // Taking the length from the lead byte alone, and the bytes after it without a bounds check,
    // relies on the validity test above.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: 0xC5 0x99 has length 2, so 0xC5 & 0x1F is 5,
    // and 5 << 6 | 0x19 is 0x159.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(b[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

std::optional<std::u32string> FromUtf16(std::string_view b, bool big_endian) {
  if (b.size() % 2) return std::nullopt;
  std::u32string out;
  const auto unit = [&](size_t at) -> char32_t {
    const unsigned char x = static_cast<unsigned char>(b[at]), y = static_cast<unsigned char>(b[at + 1]);
    return big_endian ? x << 8 | y : y << 8 | x;
  };
  for (size_t i = 0; i < b.size(); i += 2) {
    const char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 4 > b.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each half brings ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      out += 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool HasHighByte(std::string_view b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) > 0x7F) return true;
  return false;
}

}  // namespace

AuthorText ToWindows1252(std::string_view bytes, std::string_view file) {
  AuthorText out;
  const std::string name(file);
  std::optional<std::u32string> text;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = FromUtf8(bytes.substr(3));
    if (!text) out.errors.push_back(packer_texts::NotUtf8(name));
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    text = FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
    if (!text) out.errors.push_back(packer_texts::NotUtf16(name));
  } else if (HasHighByte(bytes)) {
    // Windows-1252 text with letters above 127 is almost never valid UTF-8.
    text = FromUtf8(bytes);
  }
  if (!out.errors.empty()) return out;
  // Without a mark, and either plain ASCII or not valid UTF-8: the bytes already are the text. A
  // marked file that failed to decode has returned above and cannot end here.
  if (!text) {
    out.text = std::string(bytes);
    return out;
  }
  size_t line = 1;
  bool refused_on_line = false;
  for (char32_t c : *text) {
    if (const std::optional<char> ansi = Windows1252(c)) {
      out.text += *ansi;
    } else if (!refused_on_line) {
      // Only the first refused character of a line is reported, but the loop goes on, so one run
      // names every such line.
      out.errors.push_back(packer_texts::NotWindows1252(name, line, Named(c)));
      refused_on_line = true;
    }
    if (c == '\n') ++line, refused_on_line = false;
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed; the comparisons and the table index need 0 to 255.
    const unsigned char b = static_cast<unsigned char>(c);
    // The five bytes Windows-1252 leaves free stay the C1 controls they
    // are in Latin-1.
    zipfmt::AppendUtf8(out, b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] ? kHigh[b - 0x80] : b);
  }
  return out;
}
