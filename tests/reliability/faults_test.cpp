// Hostile archive names, the leftovers of a killed extraction and a full
// disk, through the real engine and the archive component, natively and
// under Wine. The program itself is driven under faults by wine_faults.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "archive/zip_master.h"
#include "engine/unzdll.h"
#include "install/config_access.h"
#include "tests/install/config_test_support.h"
#include "tests/reliability/zip_builder.h"
#include "tests/support/build_path.h"
#include "tests/support/recording_window_side.h"
#include "tests/support/texture_install.h"

namespace fs = std::filesystem;

namespace {

fs::path RealEngine() { return BuildPath(ORX_REAL_ENGINE); }

// Relative path -> content (a digest for large files, so a failure stays
// readable); folders end in '/'.
using Tree = std::map<std::string, std::string>;

std::string Content(const fs::path& file) {
  std::string bytes = config_test::ReadBytes(file);
  if (bytes.size() <= 256) return bytes;
  return std::to_string(bytes.size()) + " bytes, CRC " + std::to_string(Crc32(bytes));
}

Tree Snapshot(const fs::path& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).generic_string();
    if (e.is_directory())
      tree[name + "/"] = "";
    else
      tree[name] = Content(e.path());
  }
  return tree;
}

Tree Below(const Tree& tree, const std::string& folder) {
  Tree out;
  for (const auto& [name, content] : tree)
    if (name.rfind(folder, 0) == 0 && name.size() > folder.size()) out[name.substr(folder.size())] = content;
  return out;
}

Tree Without(Tree tree, const std::string& folder) {
  for (auto it = tree.begin(); it != tree.end();) it = it->first.rfind(folder, 0) == 0 ? tree.erase(it) : std::next(it);
  return tree;
}

// An aircraft folder two levels down a scratch folder, with files above it
// that share the names an archive may aim at; it is the current directory
// while the object lives.
class NestedAircraft {
 public:
  explicit NestedAircraft(const std::string& archive) {
    const fs::path aircraft = Root() / "sim" / "aircraft";
    fs::create_directories(aircraft / "orx-qal-data");
    config_test::WriteBytes(Root() / "x", "above, x\n");
    config_test::WriteBytes(Root() / "sim" / "Aircraft.cfg", "[fltsim.0]\r\nsim=Other\r\n");
    config_test::WriteBytes(aircraft / "Aircraft.cfg", "[fltsim.0]\r\nsim=Orvex\r\n");
    config_test::WriteBytes(aircraft / "orx-qal-data" / "orx-qal_files.zip", archive);
    fs::copy_file(RealEngine(), aircraft / "orx-qal-data" / "UNZDLL.DLL");
    fs::current_path(aircraft);
  }
  const fs::path& Root() const { return scratch_.path(); }

 private:
  config_test::ScratchFolder scratch_;
};

// The extraction of an install: into .\texture.1, stored folder names dropped.
RecordingWindowSide Install(int overwrite = 0) {
  RecordingWindowSide ui;
  test_support::InstallTextures(ui, overwrite);
  return ui;
}

// The data folder's archive into .\texture.1 with the stored folders kept,
// which the install never asks for; the count extracted.
int ExtractWithFolderNames() {
  RecordingWindowSide ui;
  TZipMaster zip(ui);
  zip.SetZipFileName(".\\orx-qal-data\\orx-qal_files.zip");
  zip.SetDLLDirectory(".\\orx-qal-data\\");
  zip.SetExtrBaseDir(".\\texture.1");
  zip.AddExtrOption(ExtrOption::ExtrDirNames);
  zip.FSpecArgs().push_back("*.*");
  zip.ExtractFiles();
  return zip.ExtractedCount();
}

constexpr char kAircraft[] = "sim/aircraft/";
constexpr char kTextures[] = "sim/aircraft/texture.1/";

TEST(HostileNames, LeaveTheAircraftFolderAndEverythingAboveAlone) {
  struct Case {
    const char* stored;
    const char* bare;  // where the install puts it inside texture.1; null: refused
  };
  const Case cases[] = {
      {"Aircraft.cfg", "Aircraft.cfg"},
      {"..\\Aircraft.cfg", "Aircraft.cfg"},
      {"../Aircraft.cfg", "Aircraft.cfg"},
      {"../../x", "x"},
      {"texture.1/../../Aircraft.cfg", "Aircraft.cfg"},
      {"/sim/Aircraft.cfg", "Aircraft.cfg"},
      {"\\\\server\\share\\x", "x"},
      {"C:\\Windows\\x", "x"},
      {"C:x", nullptr},
      {"Aircraft.cfg:hidden", nullptr},  // an NTFS stream of the folder's own file
      {"CON", nullptr},
      {"aux.txt", nullptr},
      {"nul .bmp", nullptr},
      {"COM1", nullptr},
      {"..", nullptr},
      {"Aircraft.cfg.", nullptr},  // Windows drops the dot and would hit the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    NestedAircraft folder(MakeZip({{c.stored, "hostile\n"}, {"good.bmp", "BM good\n"}}));
    const Tree before = Snapshot(folder.Root());
    RecordingWindowSide ui = Install();
    const Tree after = Snapshot(folder.Root());

    EXPECT_EQ(Without(after, kTextures), before);
    Tree expected = {{"good.bmp", "BM good\n"}};
    if (c.bare) expected[c.bare] = "hostile\n";
    EXPECT_EQ(Below(after, kTextures), expected);
    EXPECT_EQ(ui.status, "Install finished --> Files extracted: " + std::to_string(expected.size()));
  }
}

// The engine keeps to its base folder also when it recreates stored folders.
TEST(HostileNames, WithFolderNamesTheEngineStaysInItsBaseFolder) {
  struct Case {
    const char* stored;
    const char* lands;  // relative to the base folder; null: refused
  };
  const Case cases[] = {
      {"sub/Aircraft.cfg", "sub/Aircraft.cfg"},
      {"../Aircraft.cfg", nullptr},
      {"sub/../../x", nullptr},
      {"/sim/Aircraft.cfg", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"C:\\x", nullptr},
      {"C:x", nullptr},
      {"sub/CON/x", nullptr},
      {"sub\\aux.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    NestedAircraft folder(MakeZip({{c.stored, "hostile\n"}}));
    fs::create_directory("texture.1");
    const Tree before = Snapshot(folder.Root());
    const int extracted = ExtractWithFolderNames();
    const Tree after = Snapshot(folder.Root());

    EXPECT_EQ(Without(after, kTextures), Without(before, kTextures));
    Tree expected;
    if (c.lands) expected = {{"sub/", ""}, {c.lands, "hostile\n"}};
    EXPECT_EQ(Below(after, kTextures), expected);
    EXPECT_EQ(extracted, c.lands ? 1 : 0);
  }
}

// A run killed while it wrote leaves a temporary file of the engine's pattern
// in the texture folder; the next run deletes exactly those, in the folders
// it writes into.
TEST(Leftovers, TheNextRunDeletesTheEnginesTemporaryFilesAndNothingElse) {
  struct Case {
    const char* name;
    bool young;  // written a moment ago: held by no request, so a leftover all the same
    bool removed;
  };
  const Case cases[] = {
      {"~unz0123abcd.tmp", false, true},      {"~unzdeadbeef.tmp", false, true},    {"~unz0123abce.tmp", true, true},
      {"~unz4567ABCD.tmp", false, false},  // the engine writes lower-case digits
      {"~unz0123abc.tmp", false, false},      {"~unz0123abcde.tmp", false, false},  {"~unz0123abcg.tmp", false, false},
      {"~unz0123abcd.tmp.bmp", false, false}, {"my~unz0123abcd.tmp", false, false}, {"~unz0123abcd.bmp", false, false},
  };
  NestedAircraft folder(MakeZip({{"a.bmp", "BM a\n"}}));
  fs::create_directory("texture.1");
  fs::create_directory("texture.1/~unz00000000.tmp");  // a folder of that name is not ours
  for (const Case& c : cases) {
    const fs::path file = fs::path("texture.1") / c.name;
    config_test::WriteBytes(file, "left\n");
    if (!c.young) fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // Folders the install does not write into keep theirs.
  config_test::WriteBytes("~unz11111111.tmp", "left\n");
  config_test::WriteBytes("orx-qal-data/~unz22222222.tmp", "left\n");
  const Tree before = Snapshot(folder.Root());

  Install(/*overwrite=*/1);

  Tree expected = before;
  expected[std::string(kTextures) + "a.bmp"] = "BM a\n";
  for (const Case& c : cases)
    if (c.removed) expected.erase(std::string(kTextures) + c.name);
  EXPECT_EQ(Snapshot(folder.Root()), expected);
}

TEST(Leftovers, AreDeletedInTheSubFoldersTheEngineWritesInto) {
  NestedAircraft folder(MakeZip({{"sub/a.bmp", "BM a\n"}}));
  fs::create_directories("texture.1/sub");
  fs::create_directories("texture.1/other");
  for (const char* leftover : {"texture.1/sub/~unz0123abcd.tmp", "texture.1/other/~unz0123abcd.tmp"}) {
    config_test::WriteBytes(leftover, "left\n");
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  ExtractWithFolderNames();
  EXPECT_EQ(Below(Snapshot(folder.Root()), kTextures),
            (Tree{{"other/", ""}, {"other/~unz0123abcd.tmp", "left\n"}, {"sub/", ""}, {"sub/a.bmp", "BM a\n"}}));
}

#ifdef _WIN32
// The keys go through a copy beside Aircraft.cfg that replaces it at the
// release; a run killed before that leaves the copy, which a later write
// deletes once it is too old to belong to a running installer.
TEST(Leftovers, TheNextKeyWrittenDeletesTheCopiesOfAKilledRunAndNothingElse) {
  struct Case {
    const char* name;
    bool young;  // written a moment ago, as by another installer at work
    bool removed;
  };
  const Case cases[] = {
      {"~cfg0123abcd.tmp", false, true},  {"~cfg0123abce.tmp", true, false},      {"~cfg4567ABCD.tmp", false, false},
      {"~cfg0123abc.tmp", false, false},  {"~cfg0123abcd.tmp.bak", false, false}, {"cfg12ab.tmp", false, false},
      {"~unz0123abcd.tmp", false, false},
  };
  NestedAircraft folder(MakeZip({}));
  for (const Case& c : cases) {
    config_test::WriteBytes(c.name, "[fltsim.0]\r\nsim=Or");
    if (!c.young) fs::last_write_time(c.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  const Tree before = Snapshot(folder.Root());

  const auto ini = OpenIniFile(".\\Aircraft.cfg");
  ini->WriteString("fltsim.1", "title", "Keswin Orvex Quell Air Lines");
  ini->UpdateFile();

  Tree expected = before;
  expected[std::string(kAircraft) + "Aircraft.cfg"] = config_test::ReadBytes("Aircraft.cfg");
  for (const Case& c : cases)
    if (c.removed) expected.erase(std::string(kAircraft) + c.name);
  EXPECT_EQ(Snapshot(folder.Root()), expected);
  EXPECT_NE(config_test::ReadBytes("Aircraft.cfg").find("title=Keswin Orvex Quell Air Lines"), std::string::npos);
}
#endif

// A small tmpfs mounted by tools/reliability-small-disk, whose marker file
// there holds its size in bytes (Wine reports the free space of the drive's
// root, not of the mount); without root there is none and the test skips.
TEST(FullDisk, AFileThatDoesNotFitIsReportedAndLeavesNothingUnderItsName) {
  const char* mount = std::getenv("ORX_SMALL_DISK");
  if (!mount || !fs::exists(BuildPath(mount) / "small-disk")) {
    GTEST_SKIP() << "no small disk mounted (tools/reliability-small-disk needs root)";
  }
  const fs::path disk = BuildPath(mount);
  const fs::path aircraft = disk / "aircraft";
  fs::remove_all(aircraft);
  fs::create_directories(aircraft / "texture.1");
  const size_t disk_size = std::stoul(config_test::ReadBytes(disk / "small-disk"));
  ASSERT_LT(disk_size, 64u << 20) << "not a small disk";

  // Incompressible, larger than the disk; the small files around it fit.
  std::mt19937 random(9);
  std::string big(disk_size + (1u << 20), '\0');
  for (char& ch : big) ch = static_cast<char>(random());
  config_test::ScratchFolder outside;  // the archive and the engine live off the small disk
  fs::create_directory("data");
  config_test::WriteBytes("data/orx-qal_files.zip",
                          MakeZip({{"texture.cfg", "[fltsim]\n"}, {"big.bmp", big}, {"last.bmp", "BM last\n"}}));
  fs::copy_file(RealEngine(), "data/UNZDLL.DLL");
  const fs::path archive = fs::absolute("data/orx-qal_files.zip"), engine_dir = fs::absolute("data");

  fs::current_path(aircraft);
  RecordingWindowSide ui;
  TZipMaster zip(ui);
  zip.SetZipFileName(archive.string());
  zip.SetDLLDirectory(engine_dir.string());
  zip.LoadExtractEngine();
  zip.FSpecArgs().push_back("*.*");
  zip.SetExtrBaseDir(".\\texture.1");
  zip.AddExtrOption(ExtrOption::ExtrOverWrite);
  zip.ExtractFiles();
  const Tree left = Snapshot(aircraft / "texture.1");
  fs::current_path(outside.path());
  fs::remove_all(aircraft);

  EXPECT_EQ(zip.ExtractedCount(), 2);
  EXPECT_EQ(zip.ErrCode(), UNZ_ERR_WRITE);
  EXPECT_NE(zip.Message().find("big.bmp"), std::string::npos) << zip.Message();
  EXPECT_NE(zip.Message().find("disk full"), std::string::npos) << zip.Message();
  // The user is told, not only the component's last error.
  ASSERT_EQ(ui.Only("message: ").size(), 1u);
  EXPECT_EQ(ui.Only("message: ")[0].rfind("message: Not every file of the archive ", 0), 0u) << ui.Only("message: ")[0];
  EXPECT_NE(ui.Only("message: ")[0].find("big.bmp"), std::string::npos);
  EXPECT_EQ(left, (Tree{{"last.bmp", "BM last\n"}, {"texture.cfg", "[fltsim]\n"}}));
}

}  // namespace
