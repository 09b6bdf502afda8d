// The library unloaded the moment a request that used workers returns, and
// loaded again, round after round: no worker may be left running in code
// that is gone, nor on its way out, since a program may end the moment the
// request returns (under Wine a process that ends while one of its threads
// is on its way out may crash). A program of its own, so that nothing else
// holds the library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/engine_library.h"
#include "tests/engine/affinity.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 100;

// Narrows the process to one core as the last entry comes in: the request
// ends with its workers crowded onto the caller's core, as on a loaded
// machine, where a worker is held up just after it has said it is done.
struct Crowding {
  std::unique_ptr<CoreLimit> limit;
  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* crowding = static_cast<Crowding*>(context);
    if (info->entry_index + 1 == info->entry_count && !crowding->limit)
      crowding->limit = std::make_unique<CoreLimit>(1);
    return UNZ_CONTINUE;
  }
};

TEST(UnloadAfterRequest, EveryRoundExtractsEveryFile) {
  std::vector<reference::EntrySpec> entries;
  Files expected;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "texture" + std::to_string(i) + ".bmp";
    Bytes data;
    for (int n = 0; n < 4000 + 3000 * i; ++n) data += "line " + std::to_string(n * (i + 1)) + "\n";
    entries.push_back(Entry(name, data, i % 3 != 0));
    expected[name] = data;
  }
  const fs::path scratch = Scratch("UnloadAfterRequest");
  WriteAll(scratch / "archive.zip", reference::WriteZip(entries));
  const std::string archive = Utf8(scratch / "archive.zip");
  const std::string base = Utf8(scratch / "out");
#ifdef _WIN32
  const unsigned at_start = ThreadsRunning();
  unsigned last_after = 0;  // the threads after the request before
#endif
  OnEachCoreCount({2u, 4u}, [&]([[maybe_unused]] unsigned cores) {
    for (int round = 0; round < kRounds; ++round) {
      fs::remove_all(scratch / "out");
      fs::create_directories(scratch / "out");
      std::string why;
      std::unique_ptr<EngineLibrary> library = EngineLibrary::Load(ORX_UNZDLL_PATH, &why);
      ASSERT_TRUE(library && library->Exec()) << why;
      Crowding crowding;
      UnzRequest r = RequestInto(archive, base, UNZ_OPT_OVERWRITE);
      r.callback = &Crowding::Callback;
      r.context = &crowding;
#ifdef _WIN32
      const unsigned threads_before = ThreadsRunning();
#endif
      const int32_t count = library->Exec()(&r);
#ifdef _WIN32
      const unsigned threads_after = ThreadsRunning();
#endif
      library.reset();  // at once
      const bool crowded = crowding.limit && crowding.limit->ok();
      crowding.limit.reset();
      ASSERT_TRUE(crowded) << "round " << round << ": the end was not narrowed to one core";
      ASSERT_EQ(count, 12) << "round " << round;
#ifdef _WIN32
      // Each thread stays for the next request, which takes it again: they
      // do not pile up over the rounds.
      ASSERT_GT(at_start, 0u);
      if (last_after) {
        ASSERT_EQ(threads_before, last_after) << "round " << round << ": a thread ended after a request";
      }
      ASSERT_LE(threads_after, at_start + 2 * cores) << "round " << round << ": threads pile up";
      last_after = threads_after;
#endif
      ASSERT_TRUE(Tree(scratch / "out") == expected) << "round " << round;
    }
  });
}

}  // namespace
