#pragma once
// Names of the temporary files the product writes beside a user's file:
// PREFIX, eight lower-case hexadecimal digits, SUFFIX ("~unz0123abcd.tmp").
// Only a name of exactly that form is ever taken for one of ours.

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The file name (no folder) for the given number.
std::string TempFileName(std::string_view prefix, uint32_t number, std::string_view suffix);

// A fresh number for a temporary name: unlikely to repeat across processes
// and calls, so a name taken by another writer is rare; callers still create
// the file exclusively and retry.
uint32_t NextTempNumber();

// Whether a bare file name is one of PREFIX + 8 hex digits + SUFFIX.
bool IsTempFileName(std::string_view name, std::string_view prefix, std::string_view suffix);

}  // namespace common
