/*
 * Decides which archive entries a file pattern selects, whether a name's component can be created,
 * and whether two names could meet in one file. MatchesSpec picks the bare or the whole name and
 * hands it to Match. UnsafeNameReason judges a single component, as SplitEntryName yields them,
 * and leaves the device names to its last test. MayNameOneFile compares the hashes of FileNameKey,
 * so a collision can only give a needless true. Case folding covers ASCII letters only, whatever
 * the locale.
 */
#include "zip/name_rules.h"

#include <cstdint>

#include "zip/zip_texts.h"

namespace zipfmt {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Iterative '*' matching with one backtrack point: linear in practice and
// never exponential, whatever the pattern.
bool Match(std::string_view p, std::string_view s) {
  // star is the last '*' passed and resume the place in s where the pattern after it is being
  // tried; a mismatch moves resume on by one character and tries again. "*ab" on "aab" fails at
  // the second 'a', sets resume to 1 and then matches.
  size_t pi = 0, si = 0, star = std::string_view::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(s[si]) || (IsSeparator(p[pi]) && IsSeparator(s[si])))) {
      // '?' stands for one character, also a multi-byte UTF-8 one.
      if (p[pi] == '?') {
        ++si;
        while (si < s.size() && IsContinuation(s[si])) ++si;
      } else {
        ++si;
      }
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ++resume;
      while (resume < s.size() && IsContinuation(s[resume])) ++resume;
      si = resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Only stars may be left over, since they also match nothing: "a*" takes "a", "a?" does not.
  return pi == p.size();
}

bool EqualsFolded(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  // Both must end together, so "CON" does not equal "CONIN$".
  return i == a.size() && !b[i];
}

// Windows reserves these device names in every folder, also with an
// extension and with blanks before it ("nul .txt"); COM and LPT include
// the superscript digits 1 to 3.
bool IsReservedDeviceName(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // Sizes are in bytes: a superscript digit takes two in UTF-8, so COM with one is 5 long.
  if (stem.size() < 3 || stem.size() > 7) return false;  // from "CON" to "CONOUT$"
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* n : kNames)
    if (EqualsFolded(stem, n)) return true;
  if (stem.size() >= 4 && (EqualsFolded(stem.substr(0, 3), "COM") || EqualsFolded(stem.substr(0, 3), "LPT"))) {
    std::string_view digit = stem.substr(3);
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
    if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
  }
  return false;
}

}  // namespace

bool MatchesSpec(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  bool whole = false;
  for (char c : pattern) whole = whole || IsSeparator(c);
  if (whole) return Match(pattern, name);
  return Match(pattern, name.substr(LastPartAt(name)));
}

void SplitEntryName(std::string_view name, std::vector<std::string_view>& parts) {
  parts.clear();
  // The end of the name closes a part as a separator does: "a//b/" gives "a", "", "b" and "", and
  // an empty name gives one empty part.
  for (size_t begin = 0, i = 0;; ++i) {
    if (i < name.size() && !IsSeparator(name[i])) continue;
    parts.push_back(name.substr(begin, i - begin));
    if (i == name.size()) return;
    begin = i + 1;
  }
}

std::string UnsafeNameReason(std::string_view component) {
  if (component.empty()) return std::string(zip_texts::NameEmpty);
  if (component == "." || component == "..") return zip_texts::NameIsFolder(std::string(component));
  for (char c : component) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20) return std::string(zip_texts::NameControlCharacter);
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '/':
      case '\\':
      case '|':
      case '?':
      case '*':
        return zip_texts::NameForbiddenCharacter(c);
      default:
        break;
    }
  }
  if (component.back() == '.' || component.back() == ' ') return std::string(zip_texts::NameEndsInDotOrBlank);
  if (IsReservedDeviceName(component)) return std::string(zip_texts::NameReserved);
  return {};
}

uint64_t FileNameKey(std::string_view name) {
  while (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
  // FNV-1a over the last component from its end: one pass finds and hashes it.
  uint64_t key = 14695981039346656037ull;
  for (size_t at = name.size(); at > 0 && !IsSeparator(name[at - 1]); --at) {
    const char c = name[at - 1];
    if (static_cast<uint8_t>(c) >= 0x80 || c == '~') return 0;
    key = (key ^ static_cast<uint8_t>(Fold(c))) * 1099511628211ull;
  }
  // The lowest bit is set so that no hash is 0, the value kept for names that may match any other.
  // Hashes that differ only in that bit become equal, which errs towards true.
  return key | 1;
}

bool MayNameOneFile(std::string_view a, std::string_view b) {
  uint64_t ka = FileNameKey(a), kb = FileNameKey(b);
  return ka == 0 || kb == 0 || ka == kb;
}

}  // namespace zipfmt
