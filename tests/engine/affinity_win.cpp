/*
 * Narrows through the process affinity mask, one bit per core, and restores the saved mask only if
 * that worked.
 */
#include <windows.h>

#include <cstring>

#include "tests/engine/affinity.h"

CoreLimit::CoreLimit(unsigned count) {
  DWORD_PTR before = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &before, &system)) return;
  std::memcpy(saved_, &before, sizeof before);
  DWORD_PTR narrowed = 0;
  unsigned taken = 0;
  // Lowest set bits first: 1101 with count 2 gives 0101. Shifted past the top, bit becomes 0.
  for (DWORD_PTR bit = 1; bit && taken < count; bit <<= 1)
    if (before & bit) {
      narrowed |= bit;
      ++taken;
    }
  ok_ = taken == count && SetProcessAffinityMask(GetCurrentProcess(), narrowed);
}

CoreLimit::~CoreLimit() {
  if (!ok_) return;
  DWORD_PTR before = 0;
  std::memcpy(&before, saved_, sizeof before);
  SetProcessAffinityMask(GetCurrentProcess(), before);
}
