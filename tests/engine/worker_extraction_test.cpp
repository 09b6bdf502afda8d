// Entries large enough for the workers (and one large enough to be written
// beside its inflate) extracted through the engine library, at one core and
// at several: the files Python's zipfile stored, the one damaged entry
// reported in its turn, progress on the calling thread entry after entry,
// and no temporary file left.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/engine/affinity.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_library.h"

namespace {

struct Events {
  std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> reports;  // everything but progress, with its entry's index
  bool on_caller = true;
  bool in_order = true;
  int64_t entry = -1;
  uint64_t done = 0;

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* e = static_cast<Events*>(context);
    if (std::this_thread::get_id() != e->caller) e->on_caller = false;
    if (info->event != UNZ_EV_PROGRESS) {
      e->reports.push_back(std::to_string(info->event) + " " + std::to_string(info->code) + " at " +
                           std::to_string(info->entry_index));
      return UNZ_CONTINUE;
    }
    bool next = static_cast<int64_t>(info->entry_index) != e->entry;
    if (next ? (static_cast<int64_t>(info->entry_index) < e->entry || info->bytes_done != 0)
             : (info->bytes_done < e->done || info->bytes_done > info->bytes_total))
      e->in_order = false;
    e->entry = info->entry_index;
    e->done = info->bytes_done;
    return UNZ_CONTINUE;
  }
};

TEST(WorkerExtraction, LargeEntriesComeOutAsStoredOnEveryCoreCount) {
  const std::string archive = ORX_LARGE_FIXTURES "/large.zip";
  const auto expected = Tree(FromUtf8(ORX_LARGE_FIXTURES "/files"));
  ASSERT_EQ(expected.size(), 8u);
  OnEachCoreCount({1u, 4u}, [&](unsigned cores) {
    const auto out = Scratch("WorkerExtraction" + std::to_string(cores));
    const std::string base = Utf8(out);
    const char* every[] = {"*.*"};
    Events events;
    UnzRequest request = {};
    request.size = sizeof request;
    request.version = UNZ_REQUEST_VERSION;
    request.archive_path = archive.c_str();
    request.fspecs = every;
    request.fspec_count = 1;
    request.options = UNZ_OPT_OVERWRITE;
    request.callback = &Events::Callback;
    request.context = &events;
    request.base_dir = base.c_str();
    EXPECT_EQ(Engine().exec(&request), 8);
    EXPECT_TRUE(Tree(out) == expected) << "the files differ from those Python stored, or a temporary file is left";
    // The damaged entry, seventh of nine: its CRC, the message and the skip, and nothing else.
    auto at6 = [](int32_t event, int32_t code) { return std::to_string(event) + " " + std::to_string(code) + " at 6"; };
    EXPECT_EQ(events.reports, (std::vector<std::string>{at6(UNZ_EV_CRC_ERROR, 0), at6(UNZ_EV_MESSAGE, UNZ_ERR_DAMAGED),
                                                        at6(UNZ_EV_SKIPPED, UNZ_SKIP_DAMAGED)}));
    EXPECT_TRUE(events.on_caller);
    EXPECT_TRUE(events.in_order);
  });
}

}  // namespace
