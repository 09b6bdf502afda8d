/*
 * Keeps the lowest-numbered CPUs of the allowed set; the destructor puts the saved mask back only
 * when narrowing succeeded.
 */
#include <sched.h>

#include <cstring>

#include "tests/engine/affinity.h"

static_assert(sizeof(cpu_set_t) <= 128);

CoreLimit::CoreLimit(unsigned count) {
  cpu_set_t before, narrowed;
  // Pid 0 means the calling thread; threads it starts later inherit its mask.
  if (sched_getaffinity(0, sizeof before, &before) != 0) return;
  std::memcpy(saved_, &before, sizeof before);
  CPU_ZERO(&narrowed);
  unsigned taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &narrowed);
      ++taken;
    }
  ok_ = taken == count && sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
}

CoreLimit::~CoreLimit() {
  if (!ok_) return;
  cpu_set_t before;
  std::memcpy(&before, saved_, sizeof before);
  sched_setaffinity(0, sizeof before, &before);
}
