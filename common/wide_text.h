#pragma once
// Windows only: text between the narrow code pages the product uses (the
// ANSI code page of its own texts, UTF-8 of archive names) and the UTF-16
// that the wide Win32 calls take.

#include <string>
#include <string_view>

namespace common {

enum class CodePage { Ansi, Utf8 };

// What becomes of a sequence that is not valid in its code page: Replace
// puts U+FFFD for it; Fail gives an empty result, for names that must not
// silently turn into other names.
enum class OnInvalid { Replace, Fail };

std::wstring Widen(std::string_view text, CodePage from, OnInvalid on_invalid = OnInvalid::Replace);
// A character the code page lacks becomes its default character.
std::string Narrow(std::wstring_view text, CodePage to);

// The full path of a wide name, relative ones against the current
// directory, with backslashes only; empty when it cannot be formed.
std::wstring FullPath(const std::wstring& name);

}  // namespace common
