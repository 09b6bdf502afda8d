// What stands in the base folder already and must not lead the engine
// astray: a link to a folder elsewhere, the 8.3 alias of another file, an
// archive path that is no regular file.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "tests/engine/affinity.h"
#include "tests/engine/extraction_run.h"
#include "tests/engine/written_entries.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A limit only against a hang: a loaded two-core machine under Wine.
constexpr auto kHangLimit = std::chrono::minutes(3);

#ifdef _WIN32
bool IsLink(const fs::path& path) {
  DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Wine starts a Unix program as it is, but cannot wait for one: the caller
// waits for what the program does.
template <typename Done>
bool RunUnix(std::wstring command, Done done) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (auto until = std::chrono::steady_clock::now() + kHangLimit; std::chrono::steady_clock::now() < until; Sleep(20))
    if (done()) return true;
  return false;
}

// Windows makes a symbolic link; Wine 8 only pretends to, but shows a Unix
// symbolic link to a folder as a reparse point, so there ln makes it.
bool PlantFolderLink(const fs::path& link, const std::string& target) {
  if (UnderWine())
    return RunUnix(L"/bin/ln -s " + fs::path(target).generic_wstring() + L" " + link.generic_wstring(),
                   [&] { return IsLink(link); });
  std::wstring wide_target = fs::path(target).make_preferred().wstring();
  return CreateSymbolicLinkW(link.wstring().c_str(), wide_target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2) &&
         IsLink(link);
}

// Wine's RemoveDirectoryW on a Unix link removes the folder it points to.
void RemoveFolderLink(const fs::path& link) {
  if (!IsLink(link)) return;
  if (UnderWine())
    RunUnix(L"/bin/rm -f " + link.generic_wstring(),
            [&] { return GetFileAttributesW(link.wstring().c_str()) == INVALID_FILE_ATTRIBUTES; });
  else
    RemoveDirectoryW(link.wstring().c_str());
}
#else
bool PlantFolderLink(const fs::path& link, const std::string& target) {
  std::error_code error;
  fs::create_directory_symlink(target, link, error);
  return !error;
}

void RemoveFolderLink(const fs::path& link) {
  std::error_code ignored;
  fs::remove(link, ignored);
}
#endif

// Entries whose folders take turns, one of them left and met again: each
// file lands in its own folder, on one core (the calling thread makes every
// file) and on several.
TEST(TargetFolder, EntriesOfFoldersInTurnLandInTheirOwn) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  const Bytes zip =
      reference::WriteZip({Entry("a/1.txt", "one\n"), Entry("b/2.txt", "two\n"), Entry("a/3.txt", "three\n"),
                           Entry("4.txt", "four\n", false), Entry("b/5.txt", "five\n")});
  const Files expected = {{"a/", ""},           {"a/1.txt", "one\n"},  {"a/3.txt", "three\n"}, {"b/", ""},
                          {"b/2.txt", "two\n"}, {"b/5.txt", "five\n"}, {"4.txt", "four\n"}};
  OnEachCoreCount({1u, 2u}, [&](unsigned cores) {
    Request request;
    request.options = UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE;
    Outcome run = ExtractArchive("FoldersInTurn" + std::to_string(cores), zip, request);
    EXPECT_EQ(run.count, 5) << cores << " cores";
    EXPECT_EQ(run.files, expected) << cores << " cores";
    EXPECT_TRUE(run.recorder.events.empty()) << cores << " cores";
  });
}

// With folder names kept, "link/escaped.txt" would land in the folder the
// link points to, outside the base folder.
TEST(TargetFolder, ALinkInTheBaseFolderIsNotEntered) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  Bytes zip = reference::WriteZip({Entry("link/escaped.txt", "escaped\n", false), Entry("kept.txt", "kept\n", false)});
  RemoveFolderLink(fs::path("engine-scratch") / "LinkInBase" / "out" / "link");  // an earlier run's
  fs::path out = Scratch("LinkInBase") / "out";
  fs::create_directories(out);
  fs::create_directories(out.parent_path() / "outside");
  ASSERT_TRUE(PlantFolderLink(out / "link", "../outside")) << "no link could be made";
  fs::path archive = out.parent_path() / "archive.zip";
  WriteAll(archive, zip);
  std::string archive_path = Utf8(archive), base = Utf8(out);
  Recorder recorder;
  UnzRequest r = {};
  r.size = sizeof r;
  r.version = UNZ_REQUEST_VERSION;
  r.archive_path = archive_path.c_str();
  r.options = UNZ_OPT_DIR_NAMES | UNZ_OPT_OVERWRITE;
  r.callback = &Recorder::Callback;
  r.context = &recorder;
  r.base_dir = base.c_str();
  EXPECT_EQ(Engine().exec(&r), 1);
  EXPECT_TRUE(fs::is_empty(out.parent_path() / "outside")) << "written through the link";
  EXPECT_EQ(ReadAll(out / "kept.txt"), "kept\n");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"message write", "skipped write link/escaped.txt"}));
  RemoveFolderLink(out / "link");
}

#ifdef _WIN32
std::string ShortName(const fs::path& path) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetShortPathNameW(path.wstring().c_str(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return Utf8(fs::path(buffer).filename());
}

// An entry named with another file's 8.3 alias would replace that file.
TEST(TargetFolder, AnEightDotThreeAliasOfAnotherFileIsRefused) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  fs::path probe = Scratch("AliasProbe");
  WriteAll(probe / "orvex_texture_long.bmp", "original\n");
  fs::create_directories(probe / "textures_long_folder");
  const std::string file_alias = ShortName(probe / "orvex_texture_long.bmp");
  const std::string folder_alias = ShortName(probe / "textures_long_folder");
  ASSERT_NE(file_alias, "");
  ASSERT_NE(file_alias, "orvex_texture_long.bmp") << "no 8.3 alias on this file system";
  ASSERT_NE(folder_alias, "");
  struct Case {
    const char* name;
    std::string entry;
    uint32_t options;
    int32_t count;
    std::vector<std::string> events;
  } cases[] = {
      {"File", file_alias, UNZ_OPT_OVERWRITE, 0, {"skipped unsafe " + file_alias}},
      {"Folder",
       folder_alias + "/a.bmp",
       UNZ_OPT_OVERWRITE | UNZ_OPT_DIR_NAMES,
       0,
       {"skipped unsafe " + folder_alias + "/a.bmp"}},
      {"OtherCaseIsTheSameFile", "ORVEX_TEXTURE_LONG.BMP", UNZ_OPT_OVERWRITE, 1, {}},
  };
  for (const Case& c : cases) {
    Request request;
    request.options = c.options;
    request.before = {{"orvex_texture_long.bmp", "original\n"}, {"textures_long_folder/", ""}};
    Bytes zip = reference::WriteZip({Entry(c.entry, "replaced\n", false)});
    Outcome run = ExtractArchive(std::string("Alias") + c.name, zip, request);
    EXPECT_EQ(run.count, c.count) << c.name;
    EXPECT_EQ(run.recorder.events, c.events) << c.name;
    ASSERT_EQ(run.files.size(), 2u) << c.name;  // the file, whatever its case, and the folder
    EXPECT_EQ(run.files.begin()->second, c.count ? "replaced\n" : "original\n") << c.name;
  }
}
#endif

#ifndef _WIN32
// open() of a FIFO waits for a writer: an archive path that names one must
// be refused at once, not hang the installer.
TEST(TargetFolder, AFifoAsTheArchiveIsRefusedAtOnce) {
  ASSERT_NE(Engine().exec, nullptr) << Engine().error;
  fs::path scratch = Scratch("Fifo");
  fs::path fifo = scratch / "archive.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string archive = Utf8(fifo), base = Utf8(scratch);
  auto run = std::async(std::launch::async, [&] {
    Recorder recorder;
    UnzRequest r = {};
    r.size = sizeof r;
    r.version = UNZ_REQUEST_VERSION;
    r.archive_path = archive.c_str();
    r.base_dir = base.c_str();
    r.callback = &Recorder::Callback;
    r.context = &recorder;
    int32_t count = Engine().exec(&r);
    return std::make_pair(count, recorder.events);
  });
  if (run.wait_for(kHangLimit) != std::future_status::ready) {
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets the blocked open() return
    run.wait();
    FAIL() << "the engine waited for a writer on the FIFO";
  }
  auto [count, events] = run.get();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(events, std::vector<std::string>{"message open"});
}
#endif

}  // namespace
