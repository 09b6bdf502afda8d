// The workers a request gets follow the cores the process may use, not the
// machine's count: under taskset -c 0 there is no point in a second thread.
// Many small files get a few, however many cores there are; on Windows
// larger entries one fewer than the cores, as the calling thread decodes
// them too.
#include <gtest/gtest.h>

#include <string>

#include "engine/decode_workers.h"
#include "tests/engine/affinity.h"

namespace {

TEST(DecodeWorkers, ThreadCountFollowsTheAffinityMask) {
  struct Case {
    unsigned cores;
    size_t entries;
    uint64_t mean_size;
    unsigned threads;
  };
#ifdef _WIN32
  const unsigned few = 4, caller = 1;  // the calling thread decodes large entries too
#else
  const unsigned few = 6, caller = 0;
#endif
  const uint64_t mib = 1 << 20, kib = 1 << 10;
  const Case cases[] = {
      {1, 100, mib, 0},  // one core: everything on the calling thread
      {2, 100, mib, 2 - caller},
      {2, 1, mib, 0},  // one entry: nothing to run beside it
      {3, 2, mib, 2},
      {4, 2, mib, 2},  // never more workers than entries
      {8, 100, mib, 8 - caller},
      {8, 100, 64 * kib, 8 - caller},
      {8, 100, 63 * kib, few},  // small files
      {2, 100, kib, 2},
  };
  std::string missing;
  for (const Case& c : cases) {
    CoreLimit limit(c.cores);
    if (!limit.ok()) {
      missing.append(" ").append(std::to_string(c.cores));
      continue;
    }
    EXPECT_EQ(zipfmt::UsableCores(), c.cores);
    EXPECT_EQ(zipfmt::DecodeThreadsFor(c.entries, c.entries * c.mean_size), c.threads)
        << c.cores << " cores, " << c.entries << " entries of " << c.mean_size << " bytes";
  }
  // After the cases the machine can run: the test then shows as skipped.
  if (!missing.empty()) GTEST_SKIP() << "cores not there to narrow to:" << missing;
}

}  // namespace
