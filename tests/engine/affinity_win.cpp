/*
 * Narrows the process to its lowest allowed cores, keeps the earlier mask in saved_ for the
 * destructor, and counts the process's threads from a system snapshot.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "tests/engine/affinity.h"

CoreLimit::CoreLimit(unsigned count) {
  DWORD_PTR before = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &before, &system)) return;
  std::memcpy(saved_, &before, sizeof before);
  DWORD_PTR narrowed = 0;
  unsigned taken = 0;
  // From mask 1101, a count of 2 gives 0101; bit shifts out to 0 when too few cores are allowed.
  for (DWORD_PTR bit = 1; bit && taken < count; bit <<= 1)
    if (before & bit) {
      narrowed |= bit;
      ++taken;
    }
  ok_ = taken == count && SetProcessAffinityMask(GetCurrentProcess(), narrowed);
}

CoreLimit::~CoreLimit() {
  // Without ok_, saved_ may be unfilled.
  if (!ok_) return;
  DWORD_PTR before = 0;
  std::memcpy(&before, saved_, sizeof before);
  SetProcessAffinityMask(GetCurrentProcess(), before);
}

unsigned ThreadsRunning() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  unsigned count = 0;
  THREADENTRY32 thread = {};
  // Thread32First fails unless dwSize is set.
  thread.dwSize = sizeof thread;
  // The snapshot holds every process's threads, hence the owner check.
  for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
    if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}
