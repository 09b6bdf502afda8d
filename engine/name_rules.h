// Which entries a request selects and which names are safe to create.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zipfmt {

// A file pattern with '*' (any run of characters) and '?' (one
// character) against an entry name, ASCII letters without regard to case.
// "*.*" and "*" select every name. A pattern without a folder separator is
// held against the bare name, one with a separator against the whole name.
bool MatchesSpec(std::string_view pattern, std::string_view name);

// The entry name's components; both '/' and '\' separate them, as writers
// on Windows put either.
std::vector<std::string> SplitEntryName(std::string_view name);

// Why one component cannot be a file or folder name on Windows, or "" when
// it can. The same rules hold natively, so an archive behaves alike on both.
std::string UnsafeNameReason(const std::string& component);

}  // namespace zipfmt
