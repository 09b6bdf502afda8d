/*
 * Counts the cores in the process's affinity mask, or asks the standard library when Windows gives
 * no mask.
 */
#include <windows.h>

#include <thread>

#include "engine/decode_workers.h"

namespace zipfmt {

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
    unsigned count = 0;
    // Each step clears the lowest set bit: binary 1011 takes three.
    for (; process; process &= process - 1) ++count;
    return count;
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

}  // namespace zipfmt
