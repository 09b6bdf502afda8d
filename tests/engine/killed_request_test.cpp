// The two promises of the output with many small files and the workers
// decoding ahead: a process killed in the middle of an archive leaves no
// file under an entry's name that is not whole, and a damaged entry never
// replaces a file that is there. The kill is the hard one (SIGKILL,
// TerminateProcess) of a child process, from its own callback, so that it
// lands while the workers write the entries after the one reported. A
// request its callback stops leaves the files of the entries up to the
// stop and no other, though the workers named some ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/affinity.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 400;
constexpr int kKilledAt = 200;  // the entry whose first progress ends the process
constexpr const char* kChildFolder = "ORX_KILLED_REQUEST_FOLDER";

// Text of many sizes, from one to 48 KB, each entry's own.
Bytes Content(int i) {
  Bytes data;
  const size_t size = 1000 + (static_cast<size_t>(i) * 7919) % 48000;
  for (uint32_t n = static_cast<uint32_t>(i); data.size() < size; n = n * 1103515245u + 12345u)
    data += "texel " + std::to_string(n >> 16) + (n % 7 == 0 ? "\n" : " ");
  data.resize(size);
  return data;
}

std::string NameOf(int i) { return "orx_qal_s" + std::to_string(10000 + i) + ".dat"; }

bool IsEngineTemp(const std::string& name) {
  return name.size() == 16 && name.rfind("~unz", 0) == 0 && name.substr(12) == ".tmp";
}

struct KillAt {
  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void*) {
    if (info->event == UNZ_EV_PROGRESS && info->entry_index == kKilledAt && info->bytes_done == 0) {
#ifdef _WIN32
      TerminateProcess(GetCurrentProcess(), 9);
#else
      raise(SIGKILL);
#endif
    }
    return UNZ_CONTINUE;
  }
};

// In the child: the archive beside the folder, extracted into it.
void ExtractUntilKilled(const fs::path& folder, uint32_t options) {
  CoreLimit cores(4);  // workers ahead wherever the machine has them
  const std::string archive = Utf8(folder.parent_path() / "archive.zip"), base = Utf8(folder);
  UnzRequest r = RequestInto(archive, base, options);
  r.callback = &KillAt::Callback;
  Engine().exec(&r);
}

// Runs ExtractUntilKilled in a child process; true when it was killed.
bool KilledInChild(const fs::path& folder, uint32_t options) {
#ifdef _WIN32
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string value = Utf8(fs::absolute(folder)) + "|" + std::to_string(options);
  SetEnvironmentVariableA(kChildFolder, value.c_str());
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=KilledRequest.DISABLED_Child";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kChildFolder, nullptr);
  if (!started) return false;
  CloseHandle(process.hThread);
  DWORD code = 0;
  bool ended = WaitForSingleObject(process.hProcess, 5 * 60 * 1000) == WAIT_OBJECT_0;  // only a hang meets it
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return ended && code == 9;
#else
  pid_t child = fork();
  if (child == 0) {
    ExtractUntilKilled(folder, options);
    _exit(3);  // not killed
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
}

// Not a test of its own: the child's part on Windows, which starts this
// program again for it.
TEST(KilledRequest, DISABLED_Child) {
  const char* value = std::getenv(kChildFolder);
  if (!value) GTEST_SKIP();
  const std::string text = value;
  const size_t bar = text.find('|');
  ExtractUntilKilled(FromUtf8(text.substr(0, bar)), static_cast<uint32_t>(std::stoul(text.substr(bar + 1))));
}

TEST(KilledRequest, LeavesNoFileUnderAnEntrysNameThatIsNotWhole) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  std::vector<reference::EntrySpec> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back(Entry(NameOf(i), Content(i), i % 5 != 0));
  const Bytes zip = reference::WriteZip(entries);
  for (bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "over files there" : "into an empty folder");
    const fs::path folder = Scratch(replacing ? "KilledReplacing" : "KilledNew") / "out";
    fs::create_directories(folder);
    WriteAll(folder.parent_path() / "archive.zip", zip);
    if (replacing)
      for (int i = 0; i < kEntries; ++i) WriteAll(folder / NameOf(i), "old\n");
    ASSERT_TRUE(KilledInChild(folder, UNZ_OPT_OVERWRITE)) << "the child was not killed at its callback";
    // Every entry before the one reported is in place; every later one is
    // as it was, or a new file and whole (its worker names it as soon as it
    // is), and a temporary file is all the kill may leave besides.
    Files found;
    for (const auto& [name, data] : Tree(folder))
      if (!IsEngineTemp(name)) found[name] = data;
    for (int i = 0; i < kEntries; ++i) {
      const auto at = found.find(NameOf(i));
      if (i < kKilledAt || replacing) {
        const Bytes& expected = i < kKilledAt ? Content(i) : Bytes("old\n");
        EXPECT_TRUE(at != found.end() && at->second == expected) << NameOf(i);
      } else if (at != found.end()) {
        EXPECT_TRUE(at->second == Content(i)) << NameOf(i) << " was left by the kill, not whole";
      }
      if (at != found.end()) found.erase(at);
    }
    for (const auto& [name, data] : found) ADD_FAILURE() << name << " was left by the kill";
  }
}

// Answers UNZ_STOP at an event of entry kStopAt, once a worker has put a
// later entry's file in place ahead of its turn.
constexpr int kStopAt = 20;

struct StopAt {
  int32_t event;
  fs::path ahead;  // the file of the entry after kStopAt
  bool ahead_seen = false;
  int64_t last_index = -1;  // of the last event

  static int32_t UNZ_API Callback(UnzCallbackInfo* info, void* context) {
    auto* stop = static_cast<StopAt*>(context);
    stop->last_index = info->entry_index;
    if (info->entry_index != kStopAt || info->event != stop->event) return UNZ_CONTINUE;
    if (info->event == UNZ_EV_PROGRESS && info->bytes_done != 0) return UNZ_CONTINUE;
    // The workers go on meanwhile; the limit only bounds a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(stop->ahead_seen = fs::exists(stop->ahead)) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return UNZ_STOP;
  }
};

TEST(StoppedRequest, LeavesTheFilesUpToTheStopAndNoneNamedAhead) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  struct Case {
    const char* name;
    int32_t event;
    bool damaged;  // entry kStopAt's CRC is wrong
    int last;      // the last entry whose file stays
  } cases[] = {
      {"stopped at the entry's start", UNZ_EV_PROGRESS, false, kStopAt},
      {"stopped at the entry's bad CRC", UNZ_EV_CRC_ERROR, true, kStopAt - 1},
  };
  std::vector<reference::EntrySpec> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back(Entry(NameOf(i), Content(i), i % 5 != 0));
  std::vector<Bytes> zips;
  for (const Case& c : cases) {
    entries[kStopAt].wrong_crc = c.damaged;
    zips.push_back(reference::WriteZip(entries));
  }
  OnEachCoreCount({2u, 4u}, [&](unsigned cores) {
    for (size_t n = 0; n < std::size(cases); ++n) {
      const Case& c = cases[n];
      SCOPED_TRACE(c.name);
      const fs::path folder = Scratch("Stopped" + std::to_string(cores) + "_" + std::to_string(n)) / "out";
      fs::create_directories(folder);
      WriteAll(folder.parent_path() / "archive.zip", zips[n]);
      const std::string archive = Utf8(folder.parent_path() / "archive.zip"), base = Utf8(folder);
      StopAt stop{c.event, folder / NameOf(kStopAt + 1)};
      UnzRequest r = RequestInto(archive, base, UNZ_OPT_OVERWRITE);
      r.callback = &StopAt::Callback;
      r.context = &stop;
      EXPECT_EQ(Engine().exec(&r), c.last + 1);
      EXPECT_TRUE(stop.ahead_seen) << "no worker named a file ahead of its turn";
      EXPECT_EQ(stop.last_index, kStopAt) << "an event after the stop";
      Files expected;
      for (int i = 0; i <= c.last; ++i) expected[NameOf(i)] = Content(i);
      const Files found = Tree(folder);
      EXPECT_EQ(found.size(), expected.size());
      for (const auto& [name, data] : expected) EXPECT_TRUE(found.count(name) && found.at(name) == data) << name;
      for (const auto& [name, data] : found) EXPECT_TRUE(expected.count(name)) << name << " was left by the stop";
    }
  });
}

TEST(KilledRequest, DamagedEntriesLeaveFilesThereAndMakeNone) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  CoreLimit cores(4);
  std::vector<reference::EntrySpec> entries;
  Request request;
  Files expected;
  for (int i = 0; i < 120; ++i) {
    entries.push_back(Entry(NameOf(i), Content(i), i % 2 == 0));
    const bool damaged = i % 3 == 0, there = i % 4 < 2;
    entries.back().wrong_crc = damaged;
    if (there) request.before[NameOf(i)] = "old\n";
    if (!damaged) expected[NameOf(i)] = Content(i);
    if (damaged && there) expected[NameOf(i)] = "old\n";
  }
  Outcome outcome = ExtractArchive("KilledRequestDamaged", reference::WriteZip(entries), request);
  EXPECT_EQ(outcome.count, 80);
  EXPECT_TRUE(outcome.files == expected);
}

}  // namespace
