// Two requests at once, as the header allows: each gets all its files,
// whether into folders of their own or into the same one.
#include <gtest/gtest.h>

#include <thread>

#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

namespace fs = std::filesystem;

namespace {

// The request r holds bare pointers into archive, base and recorder, so the object must stay where
// it is until exec returns.
struct OneRequest {
  std::string archive;
  std::string base;
  Recorder recorder;
  int32_t count = -2;
  void operator()() {
    UnzRequest r = {};
    r.size = sizeof r;
    r.version = UNZ_REQUEST_VERSION;
    r.archive_path = archive.c_str();
    r.options = UNZ_OPT_OVERWRITE;
    r.callback = &Recorder::Callback;
    r.context = &recorder;
    r.base_dir = base.c_str();
    count = Engine().exec(&r);
  }
};

TEST(ConcurrentRequests, TwoAtOnceEachGetAllTheirFiles) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::vector<reference::EntrySpec> entries;
  Files expected;
  for (int i = 0; i < 40; ++i) {
    std::string name = "texture" + std::to_string(i) + ".bmp";
    // Sizes run from 20000 to 58883 bytes. The fill letter comes round again after 26 files, but
    // the size still tells them apart: files 0 and 26 are both all 'a', with 20000 and 45922
    // bytes.
    Bytes data(20000 + 997 * i, static_cast<char>('a' + i % 26));
    entries.push_back(Entry(name, data, i % 2 == 0));
    expected[name] = data;
  }
  fs::path scratch = Scratch("Concurrent");
  WriteAll(scratch / "archive.zip", reference::WriteZip(entries));
  for (bool same_folder : {false, true}) {
    OneRequest first{Utf8(scratch / "archive.zip"), Utf8(scratch / "first")};
    OneRequest second{Utf8(scratch / "archive.zip"), Utf8(scratch / (same_folder ? "first" : "second"))};
    // Both folders go before each pass, so files left by the first pass cannot satisfy the second.
    fs::remove_all(scratch / "first");
    fs::remove_all(scratch / "second");
    fs::create_directories(first.base);
    fs::create_directories(second.base);
    // std::ref keeps std::thread from copying the objects: count and events land in first and
    // second themselves, to be read once both joins are done.
    std::thread a(std::ref(first)), b(std::ref(second));
    a.join();
    b.join();
    for (OneRequest* run : {&first, &second}) {
      EXPECT_EQ(run->count, 40) << same_folder;
      EXPECT_EQ(run->recorder.events, std::vector<std::string>{}) << same_folder;
      EXPECT_TRUE(Tree(run->base) == expected) << run->base << ", same folder: " << same_folder;
    }
  }
}

}  // namespace
