/*
 * Builds and recognises temporary names around a 32-bit number; both sides must agree on eight
 * lower-case hexadecimal digits.
 */
#include "common/temp_names.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace common {

std::string TempFileName(std::string_view prefix, uint32_t number, std::string_view suffix) {
  // Eight digits and the terminator.
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
  std::string name(prefix);
  name += digits;
  name += suffix;
  return name;
}

uint32_t NextTempNumber() {
  static std::atomic<uint32_t> counter{0};
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto self = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&counter));  // differs per process under ASLR
  // The counter is added after the mixing, so calls that read the same clock value still get
  // different numbers.
  return static_cast<uint32_t>((now ^ (now >> 32) ^ self) * 2654435761u) + ++counter;
}

bool IsTempFileName(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The exact length is checked first, since substr throws when its start lies past the end.
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  if (name.substr(0, prefix.size()) != prefix || name.substr(prefix.size() + 8) != suffix) return false;
  for (char c : name.substr(prefix.size(), 8))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace common
