// How the writes of one access reach Aircraft.cfg: none of them before the
// release, all of them at once then, into a file that keeps what it was
// (its attributes, its mode) and is refused whole when it is read-only,
// whoever runs the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "install/config_access_win.h"
#include "install/replace_win.h"
#else
#include <sys/stat.h>
#endif

#include "install/config_access.h"
#include "install/entry_writer.h"
#include "tests/install/config_test_support.h"
#include "tests/support/recording_window_side.h"

namespace {

using config_test::ReadBytes;
using config_test::ScratchFolder;
using config_test::WriteBytes;
namespace fs = std::filesystem;

// No blank lines, CR LF throughout: Wine's profile functions write such a
// file back byte for byte, so both backends must give the same bytes.
const std::string kBefore = "[fltsim.0]\r\nsim=Orvex\r\n[General]\r\nx=1\r\n";
const std::string kAfter = "[fltsim.0]\r\nsim=Orvex\r\n[General]\r\nx=2\r\n[fltsim.1]\r\ntitle=X\r\nmodel=\r\n";

std::vector<std::string> FolderContent() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  return names;
}

// The body once per backend, each time in a fresh folder whose Aircraft.cfg
// holds kBefore.
void OnEveryBackend(const std::function<void(const config_test::Backend&)>& body) {
  for (const auto& backend : config_test::Backends()) {
    SCOPED_TRACE(backend.name);
    ScratchFolder folder;
    WriteBytes("Aircraft.cfg", kBefore);
    body(backend);
  }
}

void WriteThree(TIniFile& ini) {
  ini.WriteString("fltsim.1", "title", "X");
  ini.WriteString("fltsim.1", "model", "");
  ini.WriteString("General", "x", "2");
}

TEST(ConfigReplace, NothingLandsBeforeTheReleaseAndEverythingAtIt) {
  OnEveryBackend([](const config_test::Backend& backend) {
    auto ini = backend.open(".\\Aircraft.cfg");
    ini->WriteString("fltsim.1", "title", "X");
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
    ini->WriteString("fltsim.1", "model", "");
    ini->WriteString("General", "x", "2");
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
    ini->UpdateFile();
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kAfter);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
    // A second release has nothing more to land.
    ini->UpdateFile();
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kAfter);
  });
}

// As a program ended before its release: the file is as it was, and the
// access takes its unfinished copy with it.
TEST(ConfigReplace, AnAccessDroppedBeforeItsReleaseLeavesTheFileAsItWas) {
  OnEveryBackend([](const config_test::Backend& backend) {
    WriteThree(*backend.open(".\\Aircraft.cfg"));
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
  });
}

// A read after writes sees them, and sees a change another program made
// to the file meanwhile: the writes are laid onto the file as it is.
TEST(ConfigReplace, WritesLandOnTheFileAsItIsWhenTheyLand) {
  OnEveryBackend([](const config_test::Backend& backend) {
    auto ini = backend.open(".\\Aircraft.cfg");
    WriteThree(*ini);
    WriteBytes("Aircraft.cfg", "[fltsim.0]\r\nsim=Orvex\r\n[Other]\r\ny=5\r\n[General]\r\nx=1\r\n");
    EXPECT_EQ(ini->ReadString("General", "x", ""), "2");
    EXPECT_EQ(ini->ReadString("Other", "y", ""), "5");
    ini->UpdateFile();
    EXPECT_EQ(ReadBytes("Aircraft.cfg"),
              "[fltsim.0]\r\nsim=Orvex\r\n[Other]\r\ny=5\r\n[General]\r\nx=2\r\n[fltsim.1]\r\ntitle=X\r\nmodel=\r\n");
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
  });
}

#ifdef _WIN32
DWORD Attributes() { return GetFileAttributesA("Aircraft.cfg"); }
void SetReadOnly(bool on) { SetFileAttributesA("Aircraft.cfg", on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL); }
bool IsReadOnly() { return (Attributes() & FILE_ATTRIBUTE_READONLY) != 0; }
#else
void SetReadOnly(bool on) { chmod("Aircraft.cfg", on ? 0444 : 0644); }
bool IsReadOnly() {
  struct stat st {};
  return stat("Aircraft.cfg", &st) == 0 && (st.st_mode & 0777) == 0444;
}
#endif

// The read-only mark alone, with nothing else holding the file: an
// administrator (root under Wine, in CI) could write it, and must not.
TEST(ConfigReplace, AReadOnlyFileIsRefusedBeforeAnythingIsWritten) {
  OnEveryBackend([](const config_test::Backend& backend) {
    SetReadOnly(true);
    RecordingWindowSide ui;
    InstallState state;
    state.VariationIndex = 1;
    try {
      WriteVariationEntry(ui, backend.open, state);
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to .\\Aircraft.cfg");
    }
    EXPECT_EQ(ui.progress, 0);
    EXPECT_TRUE(IsReadOnly());
    SetReadOnly(false);
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
  });
}

// Made read-only by someone else after the first key: the release is
// refused and the file stays as it was, read-only.
TEST(ConfigReplace, AFileMadeReadOnlyMeanwhileIsRefusedAtTheRelease) {
  OnEveryBackend([](const config_test::Backend& backend) {
    auto ini = backend.open(".\\Aircraft.cfg");
    WriteThree(*ini);
    SetReadOnly(true);
    try {
      ini->UpdateFile();
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to .\\Aircraft.cfg");
    }
    ini.reset();
    EXPECT_TRUE(IsReadOnly());
    SetReadOnly(false);
    EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
  });
}

#ifdef _WIN32
// The profile function refuses a key when it cannot open the copy: the keys
// before it still reach the file at the release, the refused one does not,
// and no copy stays behind.
TEST(ConfigReplace, AKeyRefusedOnTheWayLeavesTheKeysBeforeIt) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", kBefore);
  auto ini = OpenProfileIniFile(".\\Aircraft.cfg");
  ini->WriteString("fltsim.1", "title", "X");
  ini->WriteString("fltsim.1", "model", "");
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("~cfg*.tmp", &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no copy beside the file";
  FindClose(search);
  // Held without sharing, as by a virus scanner that opened it.
  const HANDLE held = CreateFileA(found.cFileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(ini->WriteString("General", "x", "2"), EIniFileException);
  CloseHandle(held);
  ini->UpdateFile();
  EXPECT_EQ(ReadBytes("Aircraft.cfg"),
            "[fltsim.0]\r\nsim=Orvex\r\n[General]\r\nx=1\r\n[fltsim.1]\r\ntitle=X\r\nmodel=\r\n");
  EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
}

// The way the program replaces the file on Windows, run here over Wine's
// ReplaceFile: a read-only file is refused with both files as they were;
// else the copy takes the file's place and nothing is left beside it.
TEST(ConfigReplace, ReplaceFileTakesTheCopyOrLeavesBoth) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", kBefore);
  WriteBytes("copy.tmp", kAfter);
  SetReadOnly(true);
  EXPECT_FALSE(ini::ReplaceThroughReplaceFile(".\\Aircraft.cfg", ".\\copy.tmp"));
  SetReadOnly(false);
  EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
  EXPECT_EQ(ReadBytes("copy.tmp"), kAfter);
  EXPECT_TRUE(ini::ReplaceThroughReplaceFile(".\\Aircraft.cfg", ".\\copy.tmp"));
  EXPECT_EQ(ReadBytes("Aircraft.cfg"), kAfter);
  EXPECT_EQ(FolderContent(), std::vector<std::string>{"Aircraft.cfg"});
}

// Under Wine the attributes live in the file's extended attributes, which a
// new file does not have: they survive only when carried over. (Wine shows
// every file as archive, so a file without it cannot be made here.)
TEST(ConfigReplace, AnInstallKeepsTheFilesAttributes) {
  struct Case {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"hidden and archive", 0x22},
      {"archive", 0x20},
      {"hidden, system and archive", 0x26},
  };
  for (const auto& backend : config_test::Backends()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      ScratchFolder folder;
      WriteBytes("Aircraft.cfg", kBefore);
      ASSERT_TRUE(SetFileAttributesA("Aircraft.cfg", c.attributes));
      ASSERT_EQ(Attributes(), c.attributes);
      RecordingWindowSide ui;
      InstallState state;
      state.VariationIndex = 1;
      WriteVariationEntry(ui, backend.open, state);
      EXPECT_EQ(Attributes(), c.attributes);
      EXPECT_EQ(backend.open(".\\Aircraft.cfg")->ReadString("fltsim.1", "ui_variation", ""), "Quell Air Lines");
      SetFileAttributesA("Aircraft.cfg", FILE_ATTRIBUTE_NORMAL);
    }
  }
}
#else
TEST(ConfigReplace, AnInstallKeepsTheFilesMode) {
  for (const mode_t mode : {0600, 0640, 0664, 0606}) {
    SCOPED_TRACE(mode);
    ScratchFolder folder;
    WriteBytes("Aircraft.cfg", kBefore);
    ASSERT_EQ(chmod("Aircraft.cfg", mode), 0);
    RecordingWindowSide ui;
    InstallState state;
    state.VariationIndex = 1;
    WriteVariationEntry(ui, OpenPortableIniFile, state);
    struct stat st {};
    ASSERT_EQ(stat("Aircraft.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(OpenPortableIniFile(".\\Aircraft.cfg")->ReadString("fltsim.1", "ui_variation", ""), "Quell Air Lines");
  }
}
#endif

}  // namespace
