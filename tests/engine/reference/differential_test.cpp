// The engine against independent writers: each archive of make_archives.py
// extracted through the engine library, every name and byte held against
// what Python's zipfile reads from it (the sources, which the script has
// checked against Python's reading).
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/affinity.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/engine_library.h"
#include "testkit/request.h"

namespace fs = std::filesystem;

namespace {

const fs::path kArchives = FromUtf8(ORX_REFERENCE_ARCHIVES);

// Every non-progress event, as "skipped METHOD entry" or "message CODE".
struct Events {
  std::vector<std::string> seen;
  uint32_t password_asks = 0;
  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* self = static_cast<Events*>(context);
    std::string entry = info->entry_name ? info->entry_name : "";
    switch (info->event) {
      case UNZ_EV_PROGRESS:
        break;
      case UNZ_EV_SKIPPED:
        self->seen.push_back((info->code == UNZ_SKIP_METHOD ? "skipped method " : "skipped other ") + entry);
        break;
      case UNZ_EV_PASSWORD:
        ++self->password_asks;
        break;
      default:
        self->seen.push_back("event " + std::to_string(info->event) + " " + entry + ": " +
                             (info->text ? info->text : ""));
    }
    return UNZ_CONTINUE;
  }
};

struct Outcome {
  int32_t count = 0;
  Events events;
  fs::path out;
};

Outcome Extract(const std::string& stem, const std::string& run_name = "") {
  Outcome run;
  fs::path scratch = Scratch("reference-" + stem + run_name);
  run.out = scratch / "out";
  fs::create_directories(run.out);
  std::string archive = Utf8(kArchives / (stem + ".zip")), base = Utf8(run.out);
  UnzRequest request = reference::ExtractionRequest(archive, base, &Events::Callback, &run.events);
  run.count = Engine().exec(&request);
  return run;
}

// The entry names of Python's listing, in directory order.
std::vector<std::string> Listing(const std::string& stem) {
  std::ifstream in(kArchives / (stem + ".list"));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('\t')));
  return names;
}

// Each file of the folder by name; the contents compared one by one, so
// that a failure names the file instead of printing megabytes.
void ExpectFiles(const fs::path& out, const std::vector<std::string>& names) {
  std::set<std::string> present;
  for (const auto& item : fs::directory_iterator(out)) present.insert(Utf8(item.path().filename()));
  EXPECT_EQ(present, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& name : names) {
    if (!present.count(name)) continue;
    Bytes got = ReadAll(out / name), want = ReadAll(kArchives / "data" / name);
    EXPECT_TRUE(got == want) << name << ": " << got.size() << " bytes written, " << want.size() << " expected";
  }
}

class Writers : public testing::TestWithParam<const char*> {};

TEST_P(Writers, ExtractsWhatPythonReads) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::vector<std::string> names = Listing(GetParam());
  // Four data kinds: 24 sizes of zeros and of text, 21 of a pixel and of noise.
  ASSERT_EQ(names.size(), 90u) << "the listing of " << GetParam() << " is incomplete";
  Outcome run = Extract(GetParam());
  EXPECT_EQ(run.events.seen, std::vector<std::string>{});
  EXPECT_EQ(run.count, 90);
  ExpectFiles(run.out, names);
  if (!HasFailure()) fs::remove_all(run.out.parent_path());
}

const char* const kWriters[] = {"python-0", "python-1", "python-2",     "python-3", "python-4", "python-5", "python-6",
                                "python-7", "python-8", "python-9",     "7zz-mx1",  "7zz-mx5",  "7zz-mx9",  "zip-0",
                                "zip-1",    "zip-2",    "zip-3",        "zip-4",    "zip-5",    "zip-6",    "zip-7",
                                "zip-8",    "zip-9",    "zip-streamed", "bsdtar"};

std::string ParamName(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Differential, Writers, testing::ValuesIn(kWriters), ParamName);

// A texture that compresses to almost nothing: zeros of every size from
// 65,537 to 66,050 bytes, the sizes around the engine's 64 KiB chunk where
// its inflate loop once stopped early, by Python's zipfile at level 9.
TEST(Differential, ZerosOfEverySizeBesideTheChunk) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::vector<std::string> names = Listing("sweep-zeros");
  ASSERT_EQ(names.size(), 514u);
  Outcome run = Extract("sweep-zeros");
  EXPECT_EQ(run.events.seen, std::vector<std::string>{});
  EXPECT_EQ(run.count, 514);
  int wrong = 0;
  for (size_t size = 65537; size <= 66050; ++size) {
    fs::path file = run.out / ("zeros-" + std::to_string(size) + ".bin");
    if (!fs::exists(file) || ReadAll(file) != Bytes(size, '\0')) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "files missing or not all zeros";
  if (!HasFailure()) fs::remove_all(run.out.parent_path());
}

// An entry in a method the engine does not read is skipped with its name and
// the reason; the deflated entry behind it is extracted all the same, and an
// AES entry is never taken for traditional encryption (no password asked).
class Methods : public testing::TestWithParam<const char*> {};

TEST_P(Methods, RefusedCleanlyWithTheEntryNamed) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::string stem = std::string("method-") + GetParam();
  EXPECT_EQ(Listing(stem), (std::vector<std::string>{"text-65537.bin", "zeros-65537.bin"}));
  Outcome run = Extract(stem);
  EXPECT_EQ(run.events.seen, std::vector<std::string>{"skipped method text-65537.bin"});
  EXPECT_EQ(run.events.password_asks, 0u);
  EXPECT_EQ(run.count, 1);
  ExpectFiles(run.out, {"zeros-65537.bin"});
}

const char* const kMethods[] = {"deflate64", "bzip2", "lzma", "ppmd", "aes"};

INSTANTIATE_TEST_SUITE_P(Differential, Methods, testing::ValuesIn(kMethods));

// The time in seconds since 1970 of a local time, as the archive's writer
// took it from its source file.
int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

// 1,000 entries of up to 4,000 bytes packed tightly: the calling thread reads
// them alone on one core, and beside the workers on four. Every file as
// Python reads it, with the time of its entry: make_archives.py gives the
// entries, five at a time, these three times in turn.
class Packed : public testing::TestWithParam<const char*> {};

TEST_P(Packed, SmallEntriesComeOutWithTheirTimesOnEveryCoreCount) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  const int64_t times[] = {LocalTime(2024, 5, 17, 10, 30, 44), LocalTime(1999, 12, 31, 23, 59, 58),
                           LocalTime(2010, 7, 1, 0, 0, 0)};
  std::vector<std::string> names = Listing(GetParam());
  ASSERT_EQ(names.size(), 1000u);
  OnEachCoreCount({1u, 4u}, [&](unsigned cores) {
    Outcome run = Extract(GetParam(), std::string("-").append(std::to_string(cores)));
    EXPECT_EQ(run.events.seen, std::vector<std::string>{});
    EXPECT_EQ(run.count, 1000);
    ExpectFiles(run.out, names);
    std::vector<std::string> wrong_times;
    for (const std::string& name : names) {
      std::error_code error;
      auto written = fs::last_write_time(run.out / name, error);
      if (error) continue;  // missing: ExpectFiles says so
      int64_t seconds =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
              .count();
      int64_t expected = times[(std::stoi(name.substr(7, 4)) / 5) % 3];
      if (seconds != expected)
        wrong_times.push_back(name + " " + std::to_string(seconds) + " not " + std::to_string(expected));
    }
    EXPECT_EQ(wrong_times, std::vector<std::string>{});
    if (!HasFailure()) fs::remove_all(run.out.parent_path());
  });
}

INSTANTIATE_TEST_SUITE_P(Differential, Packed, testing::Values("packed-python", "packed-zip"), ParamName);

}  // namespace
