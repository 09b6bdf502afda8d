// Fuzzes our reader and writer of the configuration file on arbitrary file
// contents and sequences of operations. The input is a short script of
// operations, then the file's bytes. After every write: the key reads back
// as the profile functions would give it, no other section's value moved,
// and no byte outside the written section changed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/ini_text.h"

namespace {

// Names as the installer and odd files spell them: other case, blanks.
constexpr std::string_view kSections[] = {"fltsim.0", "fltsim.1", "FLTSIM.1", " fltsim.2 ", "General", "a", ""};
constexpr std::string_view kKeys[] = {"sim", "ui_variation", "UI_Variation", "texture", " description ", "k"};
constexpr size_t kMaxOps = 8;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
};

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "invariant broken: %s\n", what);
    abort();
  }
}

// What reading gives back for a value that was written: the first line of
// it, trimmed, cut at NUL, one pair of matching quotes gone, cut at 2047.
std::string ExpectedRead(std::string_view v) {
  v = v.substr(0, v.find_first_of("\r\n"));
  while (!v.empty() && ini::IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && ini::IsBlank(v.back())) v.remove_suffix(1);
  v = v.substr(0, v.find('\0'));  // after the trim: the line is trimmed, then read as a C string
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v.substr(0, ini::kMaxValue));
}

// Byte range of the first section named s in an ANSI text: header to the
// next header; at the end of the text when there is none.
std::pair<size_t, size_t> SectionRange(std::string_view text, std::string_view s) {
  const auto lines = ini::ParseLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (l.kind != ini::Line::Section || !ini::SameName(text.substr(l.name_begin, l.name_end - l.name_begin), s))
      continue;
    size_t j = i + 1;
    while (j < lines.size() && lines[j].kind != ini::Line::Section) ++j;
    return {l.begin, j < lines.size() ? lines[j].begin : text.size()};
  }
  return {text.size(), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  struct Op {
    bool write;
    std::string_view section, key;
    std::string value;
  };
  std::vector<Op> ops;
  const size_t count = in.Byte() % (kMaxOps + 1);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t kind = in.Byte();
    Op op{(kind & 1) != 0, kSections[(kind >> 1) % std::size(kSections)], kKeys[in.Byte() % std::size(kKeys)], {}};
    if (op.write) {
      // The installer hands over one line, the description with CR LF at
      // its end; a break inside a value would make lines of its own.
      op.value = in.Bytes(in.Byte());
      for (char& c : op.value)
        if (c == '\r' || c == '\n') c = ' ';
      if (kind & 0x80) op.value += "\r\n";
    }
    ops.push_back(std::move(op));
  }
  ini::Document doc(in.Rest());

  for (const Op& op : ops) {
    if (!op.write) {
      (void)doc.Read(op.section, op.key);
      (void)doc.HasKeys(op.section);
      continue;
    }
    const std::optional<std::string> changed = doc.Write(op.section, op.key, op.value);
    if (!changed) {
      Check(doc.Read(op.section, op.key) == ExpectedRead(op.value), "an unchanged file holds the value");
      continue;
    }
    ini::Document next(*changed);
    Check(next.encoding() == doc.encoding(), "the encoding is kept");
    Check(next.Read(op.section, op.key) == ExpectedRead(op.value), "the key reads back");
    Check(next.HasKeys(op.section), "the section is present");
    for (std::string_view s : kSections) {
      if (ini::SameName(s, op.section)) continue;
      for (std::string_view k : kKeys) Check(next.Read(s, k) == doc.Read(s, k), "other sections keep their values");
    }
    if (doc.encoding() == ini::Encoding::Ansi) {
      const std::string_view before(doc.bytes()), after(*changed);
      const auto [begin, end] = SectionRange(before, op.section);
      Check(after.substr(0, begin) == before.substr(0, begin), "bytes before the section kept");
      Check(after.size() >= before.size() - end &&
                after.substr(after.size() - (before.size() - end)) == before.substr(end),
            "bytes after the section kept");
    }
    doc = std::move(next);
  }
  return 0;
}
