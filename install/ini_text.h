// The rules of the Windows profile functions on the text of one INI file,
// without any file access: reading a key, testing a section, and the edit
// that writing a key makes. Every byte the edit does not need is kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "install/ini_encoding.h"

namespace ini {

// The longest value a read returns: the read area holds 2048 characters
// with the closing zero.
inline constexpr size_t kMaxValue = 2047;

// One line of the text, as offsets into it. The end of a line is LF, CR LF
// or a lone CR; the last line may have none.
struct Line {
  enum Kind { Other, Section, Key };
  Kind kind = Other;
  size_t begin = 0;                       // first character
  size_t content_end = 0;                 // before the line break
  size_t end = 0;                         // after the line break
  size_t name_begin = 0, name_end = 0;    // trimmed section or key name
  size_t value_begin = 0, value_end = 0;  // trimmed raw value (quotes kept)
};

// Splits text into lines and classifies them. Lines before the first
// section header belong to no section and are never found.
std::vector<Line> ParseLines(std::string_view text);

// A parsed text: the lines and, for lookups, where each section starts.
class Document {
 public:
  // Takes the file's bytes as they are on disk (any encoding above).
  explicit Document(std::string bytes);

  // The value as the read returns it: trimmed, one pair of matching quotes
  // removed, cut at a NUL and at kMaxValue. Nothing when absent.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // True when the first section of that name holds at least one key line.
  bool HasKeys(std::string_view section) const;
  // The file's bytes after writing key=value: a missing key is added after
  // the section's last line, a missing section at the end of the file.
  // Nothing when the file would stay as it is (the same raw value).
  std::optional<std::string> Write(std::string_view section, std::string_view key, std::string_view value) const;

  Encoding encoding() const { return encoding_; }
  const std::string& bytes() const { return bytes_; }

 private:
  // Index into lines_ of the first header of that name, or lines_.size().
  size_t FindSection(std::string_view section) const;
  // Index of the first key line of that name in the section at header, or npos.
  size_t FindKey(size_t header, std::string_view key) const;
  std::string Encode(std::string_view text) const;

  std::string bytes_;
  Encoding encoding_ = Encoding::Ansi;
  size_t text_offset_ = 0;  // bytes of the byte-order mark
  std::string text_;        // the text after the mark, one byte per character
  std::vector<Line> lines_;
  // Lower-case name to the index of its first header line: a scan over a
  // thousand sections looks each one up.
  std::unordered_map<std::string, size_t> first_header_;
};

// Characters the profile functions trim around names and values.
bool IsBlank(char c);
// Names compare without regard to ASCII case, after trimming.
bool SameName(std::string_view a, std::string_view b);
// The form under which SameName names are equal.
std::string NameKey(std::string_view name);
std::string_view Trim(std::string_view s);

}  // namespace ini
