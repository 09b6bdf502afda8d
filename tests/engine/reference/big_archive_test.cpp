// A large archive, written here with zlib: hundreds of small entries and a
// few of 16 MiB or more, extracted with the worker threads decoding ahead.
// What the caller sees must be what one thread would show: each entry's
// events in the archive's order, a stop that ends the request after the
// current entry, a write fault that costs that entry alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "tests/engine/affinity.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_library.h"
#include "testkit/request.h"
#include "testkit/data_kinds.h"
#include "testkit/zip_writer.h"

namespace fs = std::filesystem;
using reference::DataKind;

namespace {

constexpr size_t kMiB = 1u << 20;
constexpr size_t kSmallEntries = 300;

struct Large {
  size_t index;
  DataKind kind;
  size_t size;
  bool deflated;
};
// Between the small ones; the zeros come last and are the largest.
const Large kLarge[] = {{40, DataKind::Pixel, 16 * kMiB, true},
                        {120, DataKind::Text, 16 * kMiB + 1, true},
                        {121, DataKind::Noise, 16 * kMiB, false},
                        {200, DataKind::Mixture, 20 * kMiB, true},
                        {280, DataKind::Zeros, 24 * kMiB, true}};

struct BigArchive {
  std::vector<reference::EntrySpec> entries;
  Bytes zip;
};

const BigArchive& Archive() {
  static const BigArchive archive = [] {
    BigArchive a;
    const Large* large = std::begin(kLarge);
    for (size_t i = 0; i < kSmallEntries + std::size(kLarge); ++i) {
      reference::EntrySpec e;
      if (large != std::end(kLarge) && large->index == i) {
        e.data = reference::MakeData(large->kind, large->size, i);
        e.deflated = large->deflated;
        e.name = std::to_string(i) + "-large-" + reference::KindName(large->kind) + ".bin";
        ++large;
      } else {
        auto kind = static_cast<DataKind>(i % reference::kDataKinds);
        e.data = reference::MakeData(kind, (i * 7919) % 70000, i);
        e.deflated = i % 5 != 0;
        e.descriptor = i % 3 == 0;
        e.name = std::to_string(i) + "-" + reference::KindName(kind) + ".bin";
      }
      e.shape.level = static_cast<int>(1 + i % 9);
      a.entries.push_back(std::move(e));
    }
    a.zip = reference::WriteZip(a.entries);
    return a;
  }();
  return archive;
}

size_t IndexOf(const char* name) {
  const auto& entries = Archive().entries;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return i;
  return entries.size();
}

struct Event {
  int32_t event;
  int32_t code;
  std::string entry;
  uint32_t index, count;
  uint64_t done, total;
};

// The files in base of entries not yet in place: decoded ahead, or at work.
// A new one appears under its own name on Windows, nameless (O_TMPFILE) on
// Linux, where only the process's open files show it until it is linked.
size_t FilesAhead(const fs::path& base, const std::set<std::string>& in_place) {
  std::set<std::string> ahead;
  for (const auto& item : fs::directory_iterator(base)) ahead.insert(item.path().filename().string());
#ifndef _WIN32
  const std::string folder = fs::absolute(base).lexically_normal().string() + "/";
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    char link[4096];
    ssize_t n = readlink(fd.path().c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    const std::string to(link, static_cast<size_t>(n));
    if (to.rfind(folder, 0) == 0) ahead.insert(to.substr(folder.size()));
  }
#endif
  for (const std::string& name : in_place) ahead.erase(name);
  return ahead.size();
}

struct Recorder {
  fs::path base;
  std::vector<Event> events;
  size_t most_ahead = 0;  // files seen at once of entries not yet in place
  std::set<std::string> in_place;
  size_t stop_at = SIZE_MAX;  // stop at this entry's first progress on its way
  bool stopped = false;

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    return static_cast<Recorder*>(context)->Handle(*info);
  }
  int32_t Handle(const UnzCallbackInfo& info) {
    events.push_back({info.event, info.code, info.entry_name ? info.entry_name : "", info.entry_index, info.entry_count,
                      info.bytes_done, info.bytes_total});
    if (info.event != UNZ_EV_PROGRESS) return UNZ_CONTINUE;
    if (info.bytes_done == info.bytes_total) in_place.insert(info.entry_name);
    if (info.bytes_done == 0 || info.bytes_done >= 16 * kMiB) {
      most_ahead = std::max(most_ahead, FilesAhead(base, in_place));
    }
    if (info.entry_index == stop_at && info.bytes_done > 0 && info.bytes_done < info.bytes_total && !stopped) {
      stopped = true;
      return UNZ_STOP;
    }
    return UNZ_CONTINUE;
  }
};

// The archive lies beside the base folder (BigArchiveTest::Out).
int32_t ExtractInto(const fs::path& out, Recorder& recorder) {
  recorder.base = out;
  std::string archive = Utf8(out.parent_path() / "archive.zip"), base = Utf8(out);
  UnzRequest request = reference::ExtractionRequest(archive, base, &Recorder::Callback, &recorder);
  return Engine().exec(&request);
}

// The folder holds exactly the entries named, byte for byte, and nothing else.
void ExpectEntries(const fs::path& out, const std::vector<size_t>& indices) {
  std::vector<std::string> present, expected;
  for (const auto& item : fs::directory_iterator(out)) present.push_back(Utf8(item.path().filename()));
  for (size_t i : indices) expected.push_back(Archive().entries[i].name);
  std::sort(present.begin(), present.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(present, expected);
  for (size_t i : indices) {
    const reference::EntrySpec& e = Archive().entries[i];
    if (!fs::exists(out / e.name)) continue;
    EXPECT_TRUE(ReadAll(out / e.name) == e.data) << e.name << " differs";
  }
}

// Each entry's progress, in the archive's order: 0 first, rising, and its
// size once it is in place; between entries nothing.
void ExpectProgressInOrder(const std::vector<Event>& events, size_t entries, size_t failed = SIZE_MAX) {
  const auto& spec = Archive().entries;
  size_t at = 0;
  for (size_t i = 0; i < entries; ++i) {
    SCOPED_TRACE(spec[i].name);
    ASSERT_LT(at, events.size());
    const uint64_t size = spec[i].data.size();
    uint64_t last = 0;
    size_t steps = 0;
    for (bool first = true; at < events.size() && events[at].event == UNZ_EV_PROGRESS && events[at].index == i;
         ++at, first = false) {
      const Event& e = events[at];
      EXPECT_EQ(e.entry, spec[i].name);
      EXPECT_EQ(e.count, spec.size());
      EXPECT_EQ(e.total, size);
      if (first) {
        EXPECT_EQ(e.done, 0u);
      } else if (size != 0) {  // an empty entry: 0 first, and 0 once in place
        EXPECT_GT(e.done, last);
      }
      EXPECT_LE(e.done, size);
      last = e.done;
      ++steps;
    }
    if (i == failed) {
      // The fault's report, and no progress that claims the file in place.
      EXPECT_LT(last, size);
      ASSERT_LE(at + 2, events.size());
      EXPECT_EQ(events[at].event, UNZ_EV_MESSAGE);
      EXPECT_EQ(events[at].code, UNZ_ERR_WRITE);
      EXPECT_EQ(events[at + 1].event, UNZ_EV_SKIPPED);
      EXPECT_EQ(events[at + 1].code, UNZ_SKIP_WRITE);
      EXPECT_EQ(events[at + 1].entry, spec[i].name);
      at += 2;
      continue;
    }
    EXPECT_EQ(last, size) << "the last progress is not the entry's size";
    EXPECT_GE(steps, 2u);
    if (size >= 16 * kMiB) {
      EXPECT_GE(steps, 3u) << "no progress on the way through a large entry";
    }
  }
  EXPECT_EQ(at, events.size()) << "events after the last entry";
}

std::vector<size_t> Range(size_t from, size_t to) {
  std::vector<size_t> v;
  for (size_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

class BigArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Engine().exec, nullptr) << Engine().error;
    ASSERT_EQ(Archive().entries.size(), 305u);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(out_.parent_path());
  }
  // A base folder with the archive beside it: one each, since tests run side by side.
  fs::path Out(const std::string& name) {
    out_ = Scratch(name) / "out";
    fs::create_directories(out_);
    WriteAll(out_.parent_path() / "archive.zip", Archive().zip);
    return out_;
  }
  fs::path out_;
};

TEST_F(BigArchiveTest, EveryEntryInOrderWithWorkersDecodingAhead) {
  fs::path out = Out("BigInOrder");
  Recorder recorder;
  bool two_cores;
  {
    CoreLimit limit(2);  // workers on any machine with two cores, however many it has
    two_cores = limit.ok();
    EXPECT_EQ(ExtractInto(out, recorder), 305);
  }
  ExpectProgressInOrder(recorder.events, 305);
  ExpectEntries(out, Range(0, 305));
  if (two_cores) {
    EXPECT_GE(recorder.most_ahead, 2u) << "no entry was decoded ahead of the one reported";
  }
}

TEST_F(BigArchiveTest, StopInTheMiddleEndsAfterTheCurrentEntry) {
  Recorder recorder;
  recorder.stop_at = IndexOf("120-large-text.bin");
  ASSERT_EQ(recorder.stop_at, 120u);
  EXPECT_EQ(ExtractInto(Out("BigStop"), recorder), 121);
  EXPECT_TRUE(recorder.stopped);
  ExpectProgressInOrder(recorder.events, 121);
  // The entries decoded ahead leave no file behind, not even a temporary one.
  ExpectEntries(out_, Range(0, 121));
}

#ifndef _WIN32
// A file size limit of the process: the largest entry (24 MiB of zeros) cannot
// be written in full, the 16 MiB and 20 MiB entries before it can.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);  // a refused write, not a killed process
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_ = {};
  bool ok_ = false;
};

TEST_F(BigArchiveTest, WriteFaultAfterALargeEntryCostsThatEntryAlone) {
  fs::path out = Out("BigWriteFault");
  size_t zeros = IndexOf("280-large-zeros.bin");
  ASSERT_EQ(zeros, 280u);
  Recorder recorder;
  int32_t count;
  {
    FileSizeLimit limit(22 * kMiB);
    ASSERT_TRUE(limit.ok());
    count = ExtractInto(out, recorder);
  }
  EXPECT_EQ(count, 304);
  ExpectProgressInOrder(recorder.events, 305, zeros);
  std::vector<size_t> written = Range(0, 305);
  written.erase(written.begin() + static_cast<long>(zeros));
  ExpectEntries(out, written);
}
#endif

}  // namespace
