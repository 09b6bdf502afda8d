// Which entries a request selects and which names are safe to create.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zipfmt {

// A file pattern with '*' (any run of characters) and '?' (one
// character) against an entry name, ASCII letters without regard to case.
// "*.*" and "*" select every name. A pattern without a folder separator is
// held against the bare name, one with a separator against the whole name.
bool MatchesSpec(std::string_view pattern, std::string_view name);

// The entry name's components, as views into name, into parts (emptied
// first, its room kept for the next name); both '/' and '\' separate them,
// as writers on Windows put either.
void SplitEntryName(std::string_view name, std::vector<std::string_view>& parts);

// Where a name's or path's last part begins, after its last '/' or '\'. A
// loop, not find_last_of, which asks memchr once per character: this runs
// several times per entry. Eight characters at a time while none of them
// is a separator, then one at a time.
inline size_t LastPartAt(std::string_view path) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t at = path.size();
  for (; at >= 8; at -= 8) {
    uint64_t word;
    std::memcpy(&word, path.data() + at - 8, sizeof word);
    // (x - kOnes) & ~x & (kOnes * 0x80) is not 0 exactly when a byte of x is 0.
    const uint64_t slash = word ^ (kOnes * '/'), backslash = word ^ (kOnes * '\\');
    if ((((slash - kOnes) & ~slash) | ((backslash - kOnes) & ~backslash)) & (kOnes * 0x80)) break;
  }
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != '\\') --at;
  return at;
}

// Why one component cannot be a file or folder name on Windows, or "" when
// it can. The same rules hold natively, so an archive behaves alike on both.
std::string UnsafeNameReason(std::string_view component);

// Whether two entry names may lead to one file, folders apart: true when
// their last components are equal but for the case of ASCII letters, or
// when either holds a letter outside ASCII (whose case Windows ignores too)
// or a '~' (an 8.3 alias names another file). Never false for one file.
bool MayNameOneFile(std::string_view a, std::string_view b);
// The same in a number to keep: two names may lead to one file when their
// keys are equal or either is 0.
uint64_t FileNameKey(std::string_view name);

}  // namespace zipfmt
