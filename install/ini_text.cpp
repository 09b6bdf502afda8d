/*
 * Parses the bytes of an INI file into lines held as offsets, answers lookups from them and forms
 * the new bytes for one written key. Document's constructor turns the bytes into a text of one
 * byte per character, ParseLines cuts and classifies that text, and the section headers go into a
 * map. Read, HasKeys and Write start at FindSection and scan on from the header it gives. Write
 * leaves the Document as it is and returns new bytes, so a caller must parse those to see the
 * edit.
 */
#include "install/ini_text.h"

#include <algorithm>

namespace ini {

namespace {

// A UTF-16 unit above 0xFF has no single-byte form; the ANSI conversion of
// the profile functions gives '?' for it as well.
constexpr char kNoNarrowForm = '?';

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

size_t SkipBlanks(std::string_view text, size_t pos, size_t end) {
  while (pos < end && IsBlank(text[pos])) ++pos;
  return pos;
}

size_t TrimEnd(std::string_view text, size_t begin, size_t end) {
  while (end > begin && IsBlank(text[end - 1])) --end;
  return end;
}

// Needs begin and content_end already set. A line that is neither a header nor a key keeps the
// kind Other and its zero name and value offsets.
void Classify(std::string_view text, Line& line) {
  const size_t start = SkipBlanks(text, line.begin, line.content_end);
  const size_t stop = TrimEnd(text, start, line.content_end);
  if (start == stop) return;
  const std::string_view content = text.substr(start, stop - start);
  if (content[0] == '[') {
    // The profile functions take the name up to the line's last bracket.
    const size_t close = content.rfind(']');
    // "[a]b] x" is a header named "a]b", and the text after the last bracket is ignored. Without a
    // closing bracket the line falls through, so "[a=b" becomes a key named "[a".
    if (close != std::string_view::npos && close > 0) {
      line.kind = Line::Section;
      line.name_begin = SkipBlanks(text, start + 1, start + close);
      line.name_end = TrimEnd(text, line.name_begin, start + close);
      return;
    }
  }
  if (content[0] == ';') return;  // a comment, never listed
  // The first '=' divides the line: " a = b = c " gives the name "a" and the value "b = c".
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos || equals == 0) return;  // listed by neither Wine nor Windows
  line.kind = Line::Key;
  line.name_begin = start;
  line.name_end = TrimEnd(text, start, start + equals);
  line.value_begin = SkipBlanks(text, start + equals + 1, stop);
  line.value_end = stop;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (IsBlank(s[b]) || IsLineBreak(s[b]))) ++b;
  while (e > b && (IsBlank(s[e - 1]) || IsLineBreak(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string NameKey(std::string_view name) {
  std::string key(Trim(name));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// Must agree with NameKey: sections are looked up by NameKey in a map, keys by this comparison.
// Bytes outside A to Z have to match exactly.
bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::vector<Line> ParseLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    while (pos < text.size() && !IsLineBreak(text[pos])) ++pos;
    line.content_end = pos;
    if (pos < text.size()) {
      // CR LF counts as one break of two characters. Taken singly, the LF would become an empty
      // line of its own and shift the line numbers.
      pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }
    line.end = pos;
    Classify(text, line);
    lines.push_back(line);
  }
  return lines;
}

Document::Document(std::string bytes) : bytes_(std::move(bytes)), encoding_(EncodingOf(bytes_)) {
  const std::string_view all(bytes_);
  if (encoding_ == Encoding::Utf16LeBom) {
    text_offset_ = kUtf16LeMark.size();
    // One character per unit, so that a position in the text maps straight
    // back to its bytes; an odd last byte is no unit and is left alone.
    text_.reserve((all.size() - text_offset_) / 2);
    for (size_t i = text_offset_; i + 1 < all.size(); i += 2) {
      // The low byte comes first: the bytes 41 00 give 0x41, 'A'. The casts keep a byte from 0x80
      // up from turning negative and spoiling the unit.
      const unsigned unit = static_cast<unsigned char>(all[i]) | static_cast<unsigned char>(all[i + 1]) << 8;
      text_ += unit <= 0xFF ? static_cast<char>(unit) : kNoNarrowForm;
    }
  } else {
    if (encoding_ == Encoding::Utf8Bom) text_offset_ = kUtf8Mark.size();
    text_.assign(all.substr(text_offset_));
  }
  lines_ = ParseLines(text_);
  const std::string_view text(text_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    // try_emplace keeps the index already there, so a repeated section name leads to its first
    // header and the later ones are not found.
    if (l.kind == Line::Section)
      first_header_.try_emplace(NameKey(text.substr(l.name_begin, l.name_end - l.name_begin)), i);
  }
}

size_t Document::FindSection(std::string_view section) const {
  const auto it = first_header_.find(NameKey(section));
  return it == first_header_.end() ? lines_.size() : it->second;
}

size_t Document::FindKey(size_t header, std::string_view key) const {
  const std::string_view text(text_);
  // Stops at the next header, even one of the same name, so two sections with equal names are not
  // read as one.
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
    const Line& l = lines_[i];
    if (l.kind == Line::Key && SameName(text.substr(l.name_begin, l.name_end - l.name_begin), key)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> Document::Read(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  const size_t at = FindKey(header, key);
  if (at == std::string::npos) return std::nullopt;
  std::string_view value =
      std::string_view(text_).substr(lines_[at].value_begin, lines_[at].value_end - lines_[at].value_begin);
  // Without a NUL, find gives npos and the whole value stays. The cut comes before the quotes are
  // looked at, so a closing quote behind a NUL no longer counts as one of a pair.
  value = value.substr(0, value.find('\0'));  // the functions hand back a C string
  // Blanks inside the quotes survive, since trimming was done on the raw value. The size test
  // keeps a value of one lone quote from being taken as its own pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kMaxValue));
}

bool Document::HasKeys(std::string_view section) const {
  const size_t header = FindSection(section);
  // For a missing section header is lines_.size(), so the loop does not run and the answer is
  // false.
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
    if (lines_[i].kind == Line::Key) return true;
  return false;
}

std::string Document::Encode(std::string_view text) const {
  if (encoding_ != Encoding::Utf16LeBom) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  // The reverse of the constructor's narrowing: each character becomes a unit whose high byte is
  // zero, low byte first.
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

std::optional<std::string> Document::Write(std::string_view section, std::string_view key,
                                           std::string_view value) const {
  const std::string_view text(text_);
  // The profile functions drop a value's leading blanks before storing it.
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  section = Trim(section);
  key = Trim(key);

  std::string eol = "\r\n";
  // New lines take the first break found in the file, so an LF file stays an LF file; CR LF serves
  // only when there is no break at all.
  for (const Line& l : lines_) {
    if (l.end > l.content_end) {
      eol.assign(text.substr(l.content_end, l.end - l.content_end));
      break;
    }
  }

  // An empty range at the end of the text, which is where a missing section goes. The other two
  // cases move it.
  size_t replace_begin = text.size(), replace_end = text.size();
  std::string insert;
  const size_t header = FindSection(section);
  if (header == lines_.size()) {
    // A last line without a break gets one first; otherwise the new header would run on from it
    // and be lost as part of that line.
    if (!lines_.empty() && lines_.back().end == lines_.back().content_end) insert += eol;
    insert.append("[").append(section).append("]").append(eol);
    insert.append(key).append("=").append(value).append(eol);
  } else if (const size_t at = FindKey(header, key); at != std::string::npos) {
    const Line& l = lines_[at];
    // The raw values are compared, quotes included: writing 1 over "1" in quotes is a change,
    // although Read returns 1 for both.
    if (text.substr(l.value_begin, l.value_end - l.value_begin) == value) return std::nullopt;
    // The range leaves out the line break, which stays as it was. The name keeps the file's
    // spelling, but blanks around it go: "  Key = 1" written with key and 2 becomes "Key=2".
    replace_begin = l.begin;
    replace_end = l.content_end;
    insert.append(text.substr(l.name_begin, l.name_end - l.name_begin)).append("=").append(value);
  } else {
    // After the section's last line that holds anything, so that the blank
    // lines between sections stay where they are.
    size_t last = header;
    // Comments and other unlisted lines count too, so the new key goes below them. In a section
    // with nothing in it, last stays at the header.
    for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
      const Line& l = lines_[i];
      if (SkipBlanks(text, l.begin, l.content_end) < l.content_end) last = i;
    }
    const Line& l = lines_[last];
    replace_begin = replace_end = l.end;
    if (l.end == l.content_end) insert += eol;
    insert.append(key).append("=").append(value).append(eol);
  }

  // Text positions become byte positions here: in a UTF-16 file with its mark of 2 bytes, position
  // 10 is byte 2 + 10 * 2 = 22.
  const size_t unit = encoding_ == Encoding::Utf16LeBom ? 2 : 1;
  std::string out;
  out.reserve(bytes_.size() + insert.size() * unit);
  out.append(bytes_, 0, text_offset_ + replace_begin * unit);
  out += Encode(insert);
  out.append(bytes_, text_offset_ + replace_end * unit);
  return out;
}

}  // namespace ini
