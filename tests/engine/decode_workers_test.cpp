// The workers a request gets follow the cores the process may use, not the
// machine's count: under taskset -c 0 there is no point in a second thread.
#include <gtest/gtest.h>

#include <string>

#include "engine/decode_workers.h"
#include "tests/engine/affinity.h"

namespace {

TEST(DecodeWorkers, ThreadCountFollowsTheAffinityMask) {
  struct Case {
    unsigned cores;
    size_t entries;
    unsigned threads;
  };
  const Case cases[] = {
      {1, 100, 0},  // one core: everything on the calling thread
      {2, 100, 2},
      {2, 1, 0},  // one entry: nothing to run beside it
      {3, 2, 2},  // never more workers than entries
  };
  std::string missing;
  for (const Case& c : cases) {
    CoreLimit limit(c.cores);
    if (!limit.ok()) {
      missing.append(" ").append(std::to_string(c.cores));
      continue;
    }
    EXPECT_EQ(zipfmt::UsableCores(), c.cores);
    EXPECT_EQ(zipfmt::DecodeThreadsFor(c.entries), c.threads) << c.cores << " cores, " << c.entries << " entries";
  }
  // After the cases the machine can run: the test then shows as skipped.
  if (!missing.empty()) GTEST_SKIP() << "cores not there to narrow to:" << missing;
}

}  // namespace
