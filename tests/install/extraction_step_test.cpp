/*
 * Runs the texture extraction over the real engine in throwaway aircraft folders and compares the
 * messages, status line, gauge and resulting files with expected ones. Most scenarios are Case
 * rows: RunCase prepares the folder, runs the step against a RecordingWindowSide and compares what
 * that recorded and what lies on disk. The last two tests stand outside the tables: one throws out
 * of a message box, the other passes a single InstallState through check, entry and extraction.
 * The step works on paths relative to the current directory, so the AircraftFolder has to exist
 * before it runs.
 */
#include "install/extraction_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install/entry_writer.h"
#include "install/target_check.h"
#include "tests/support/aircraft_folder.h"
#include "tests/support/recording_window_side.h"
#include "tests/support/texture_install.h"

#ifndef ORX_REAL_ENGINE
#error "the extraction step is tested over the real engine"
#endif

namespace {

using Strings = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

fs::path Archive(const std::string& name) { return BuildPath(ORX_INSTALL_FIXTURES) / name; }

const std::string kNoFiles = "Error - no files in the Zip file";
const std::string kFinished = "Install finished --> Files extracted: ";
const std::string kArchive = ".\\orx-qal-data\\orx-qal_files.zip";
const std::string kEngine = ".\\orx-qal-data\\UNZDLL.DLL";
// Names the program's own folder, which differs from build to build.
const std::string kNotFound = "(engine not found)";

// Gives the message boxes in the order shown, without their event prefix. Other events, such as
// status changes, are left out, so the expected lists hold message texts only.
Strings Messages(const RecordingWindowSide& ui) {
  Strings out;
  for (auto m : ui.Only("message: ")) {
    // The prefix "message: " is 9 characters long, its blank included.
    m = m.substr(9);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // text varies with the build folder and is replaced whole by the placeholder.
    if (m.rfind("Unable to find the extraction engine UNZDLL.DLL in .\\orx-qal-data, ", 0) == 0) m = kNotFound;
    out.push_back(m);
  }
  return out;
}

// The bare names of the files the real texture archive holds.
const Strings kTextureNames = {"orvex_t.bmp", "orvex_t_l.bmp", "texture.cfg"};

// A map is walked in key order, so the names come out sorted. A list compared with them has to be
// sorted too, as kTextureNames is: '.' sorts before '_', which puts orvex_t.bmp ahead of
// orvex_t_l.bmp.
Strings Names(const Files& files) {
  Strings names;
  for (const auto& [name, content] : files) names.push_back(name);
  return names;
}

struct Case {
  const char* name;
  const char* archive;  // fixture copied in as the livery's archive; null: none
  const char* engine;   // library copied in as UNZDLL.DLL; null: none
  // Runs after the data folder is filled and before the install; null when the folder needs
  // nothing more.
  std::function<void(const AircraftFolder&)> before;
  Strings messages;
  const char* status;
  Files texture_folder;  // expected content of .\texture.1; "?" matches any content
  Files main_folder;     // everything else beside the data folder
};

// Expects exactly these files, whatever they contain.
Files Any(const Strings& names) {
  Files f;
  for (const auto& n : names) f[n] = "?";
  return f;
}

// The name lists are compared first, so a missing or an extra file fails. The loop then skips
// names that are absent from actual, because at() would throw on them and hide the clearer failure
// above.
void ExpectFiles(const Files& actual, const Files& expected) {
  EXPECT_EQ(Names(actual), Names(expected));
  for (const auto& [name, content] : expected) {
    if (content != "?" && actual.count(name)) {
      EXPECT_EQ(actual.at(name), content) << name;
    }
  }
}

// One install into a fresh folder with OverwriteExisting as given.
void RunCase(const Case& c, int overwrite) {
  SCOPED_TRACE(std::string(c.name) + (overwrite ? ", as an overwrite" : ", as a new install"));
  AircraftFolder folder;
  // A null archive or engine becomes an empty path, which stands for a file that is not there.
  folder.DataFolder(c.archive ? Archive(c.archive) : fs::path(), c.engine ? BuildPath(c.engine) : fs::path());
  if (c.before) c.before(folder);

  RecordingWindowSide ui;
  ui.progress = 36;  // where the entry writer leaves the gauge
  test_support::InstallTextures(ui, overwrite);

  EXPECT_EQ(Messages(ui), c.messages);
  EXPECT_EQ(ui.status, c.status);
  // front() on an empty vector is undefined, so this has to stop the run. ASSERT returns from this
  // call only; the other overwrite setting and the later rows still run.
  ASSERT_FALSE(ui.gauge_values.empty());
  EXPECT_EQ(ui.gauge_values.front(), 39);
  // A full gauge and the "enable cancel" event in last place are required of failing rows too, so
  // the user can always close the window.
  EXPECT_EQ(ui.progress, 100);
  EXPECT_EQ(ui.events.back(), "enable cancel");
  ExpectFiles(folder.Files("texture.1"), c.texture_folder);
  // The listing covers subfolders with names such as texture.1/a.bmp. The loop drops what lies
  // under the data and texture folders by their prefix with the slash; a plain file named
  // texture.1 has no slash and stays, which the row with a file in the way relies on. erase
  // returns the next iterator, as the erased one is no longer valid.
  Files main = folder.Files(".");
  for (auto it = main.begin(); it != main.end();)
    it = it->first.rfind("orx-qal-data/", 0) == 0 || it->first.rfind("texture.1/", 0) == 0 ? main.erase(it)
                                                                                           : std::next(it);
  ExpectFiles(main, c.main_folder);
}

// The step does the same whether or not the user chose to overwrite: a
// missing texture folder is made, one that is there is used as it is, and
// the textures go there or nowhere.
void RunCase(const Case& c) {
  // Each pass builds its own AircraftFolder, so the second never sees files from the first.
  for (int overwrite : {0, 1}) RunCase(c, overwrite);
}

void MakeTextureFolder(const AircraftFolder& f, const Files& files) {
  // The folder must exist before the files are written into it.
  fs::create_directory(f / "texture.1");
  for (const auto& [name, content] : files) WriteBytes(f / ("texture.1/" + name), content);
}

// The number in the final message counts entries extracted, not files left: nested.zip reports 3
// but leaves two files, since entries with the same bare name land on one another.
TEST(ExtractionStep, InstallsFromTheRealArchive) {
  const Case cases[] = {
      {"no texture folder yet, or the earlier one deleted by hand",
       "textures.zip",
       ORX_REAL_ENGINE,
       nullptr,
       {kFinished + "3"},
       "Install finished --> Files extracted: 3",
       Any(kTextureNames),
       {}},
      {"into the earlier folder, whose other files stay",
       "textures.zip",
       ORX_REAL_ENGINE,
       [](const AircraftFolder& f) {
         // mine.bmp is not a name from the archive, so its content has to survive the install.
         MakeTextureFolder(f, {{"orvex_t.bmp", "old"}, {"mine.bmp", "keep"}});
       },
       {kFinished + "3"},
       "Install finished --> Files extracted: 3",
       {{"mine.bmp", "keep"}, {"orvex_t.bmp", "?"}, {"orvex_t_l.bmp", "?"}, {"texture.cfg", "?"}},
       {}},
      {"into a folder left over",
       "textures.zip",
       ORX_REAL_ENGINE,
       [](const AircraftFolder& f) {
         MakeTextureFolder(f, {{"texture.cfg", "old"}});
       },
       {kFinished + "3"},
       "Install finished --> Files extracted: 3",
       Any(kTextureNames),
       {}},
      {"sub-folder entries land under their bare names",
       "nested.zip",
       ORX_REAL_ENGINE,
       nullptr,
       {kFinished + "3"},
       "Install finished --> Files extracted: 3",
       {{"a.bmp", "a from other"}, {"b.bmp", "b from sub/deep"}},
       {}},
      {"a damaged entry replaces nothing",
       "damaged_entry.zip",
       ORX_REAL_ENGINE,
       [](const AircraftFolder& f) {
         // The old file must keep its content although the archive has an entry of that name. The
         // sound entry is still extracted, so the count is 1 and not 0.
         MakeTextureFolder(f, {{"orvex_t_l.bmp", "old lights"}});
       },
       {"The file orvex_t_l.bmp of the archive " + kArchive +
            " could not be extracted: the CRC of the data does not match. Copy the archive's folder from the "
            "package again, then start the installer again.",
        kFinished + "1"},
       "Install finished --> Files extracted: 1",
       {{"orvex_t.bmp", "BM new base"}, {"orvex_t_l.bmp", "old lights"}},
       {}},
  };
  for (const auto& c : cases) RunCase(c);
}

// Here the step ends without an "Install finished" text, and the blocking file keeps its content.
// The message and the status line differ slightly in wording and spacing.
TEST(ExtractionStep, TheTexturesGoIntoTheirFolderOrNowhere) {
  const Case cases[] = {
      {"a file in the way of the folder",
       "textures.zip",
       ORX_REAL_ENGINE,
       [](const AircraftFolder& f) { WriteBytes(f / "texture.1", "in the way"); },
       {"Error: Cant create Folder : .\\texture.1 !!!"},
       "Error-Cant create Folder: .\\texture.1 !",
       {},
       {{"texture.1", "in the way"}}},
  };
  for (const auto& c : cases) RunCase(c);
}

// Each row ends with a count of 0, after the problems in the order they are met. A missing engine
// is reported twice when the archive is there, but once when the archive is missing as well,
// because the missing archive is then reported instead.
TEST(ExtractionStep, ReportsEachProblemInTurnAndStillFinishes) {
  const Case cases[] = {
      {"archive of folder entries only",
       "folders_only.zip",
       ORX_REAL_ENGINE,
       nullptr,
       {kNoFiles, kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"archive missing",
       nullptr,
       ORX_REAL_ENGINE,
       nullptr,
       {kNoFiles, "The archive " + kArchive + " does not exist.", kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"archive damaged",
       "not_zip.zip",
       ORX_REAL_ENGINE,
       nullptr,
       {kArchive + " is not a ZIP archive: it has no end of central directory record.", kNoFiles, kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"engine missing",
       "textures.zip",
       nullptr,
       nullptr,
       {kNotFound, kNotFound, kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"engine lacks UnzDllExec",
       "textures.zip",
       ORX_FAKE_ENGINE_NO_EXEC,
       nullptr,
       {"The extraction engine " + kEngine + " has no entry point UnzDllExec.",
        "The extraction from the archive " + kArchive + " failed.", kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"engine lacks GetUnzDllVersion",
       "textures.zip",
       ORX_FAKE_ENGINE_NO_VERSION,
       nullptr,
       {"The extraction engine " + kEngine + " has no entry point GetUnzDllVersion.",
        "The extraction engine " + kEngine + " cannot tell its version. Nothing was extracted.", kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"engine of an unknown version",
       "textures.zip",
       ORX_FAKE_ENGINE_UNKNOWN_VERSION,
       nullptr,
       {"The extraction engine " + kEngine +
            " has version 250, which this program does not know. Nothing was extracted.",
        kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"a library of another program as the engine",
       "textures.zip",
       ORX_FAKE_ENGINE_FOREIGN,
       nullptr,
       {kEngine + " is not this program's extraction engine: it does not answer as the engine does. Nothing was "
                  "extracted.",
        kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
      {"archive and engine missing",
       nullptr,
       nullptr,
       nullptr,
       {kNotFound, kNoFiles, "The archive " + kArchive + " does not exist.", kFinished + "0"},
       "Install finished --> Files extracted: 0",
       {},
       {}},
  };
  for (const auto& c : cases) RunCase(c);
}

// A window side that fails when the engine has loaded: the final settings
// are still made before the failure leaves the step.
TEST(ExtractionStep, AFailureLeavesAfterTheFinalSettings) {
  struct FailingUi : RecordingWindowSide {
    void ShowMessage(const std::string& text) override {
      // Recording before the throw keeps the message in the event list that is compared below.
      RecordingWindowSide::ShowMessage(text);
      throw std::runtime_error("box failed");
    }
  };
  AircraftFolder folder;
  folder.DataFolder(Archive("folders_only.zip"), BuildPath(ORX_REAL_ENGINE));
  FailingUi ui;
  ui.progress = 36;
  EXPECT_THROW(test_support::InstallTextures(ui), std::runtime_error);
  // No status event stands between the two, so the step broke off at the message and made only its
  // final settings.
  EXPECT_EQ(ui.events, (Strings{"message: " + kNoFiles, "enable cancel"}));
  EXPECT_EQ(ui.progress, 100);
}

// The whole road from the core: the check, the entry and the extraction, as
// the main window runs them, over the platform's configuration file access.
TEST(ExtractionStep, AnInstallRunsEndToEnd) {
  AircraftFolder folder;
  folder.DataFolder(Archive("textures.zip"), BuildPath(ORX_REAL_ENGINE));
  // Section 0 carries the sim type the check asks for, and section 1 holds another title, so the
  // first free number is 2.
  WriteBytes(folder / "Aircraft.cfg",
             "[fltsim.0]\r\ntitle=Keswin Orvex\r\nsim=Orvex\r\n\r\n[fltsim.1]\r\ntitle=Other\r\n");
  RecordingWindowSide ui;
  InstallState state;
  TZipMaster zip(ui);
  TargetCheck(ui, OpenIniFile, state);
  // The entry and the texture folder are both named after this index, so nothing below would mean
  // anything with another value.
  ASSERT_EQ(state.VariationIndex, 2);
  WriteVariationEntry(ui, OpenIniFile, state);
  ExtractTextures(ui, zip, state);

  EXPECT_EQ(Messages(ui), Strings{kFinished + "3"});
  EXPECT_EQ(ui.status, kFinished + "3");
  EXPECT_EQ(ui.progress, 100);
  EXPECT_EQ(Names(folder.Files("texture.2")), kTextureNames);
  EXPECT_EQ(OpenIniFile(".\\Aircraft.cfg")->ReadString("fltsim.2", "texture", ""), "2");
  EXPECT_EQ(ui.gauge_values.back(), 100);
  // 36 comes from the entry writer and 39 from the extraction; a count of one each shows that
  // neither stage ran twice.
  EXPECT_EQ(std::count(ui.gauge_values.begin(), ui.gauge_values.end(), 36), 1);
  EXPECT_EQ(std::count(ui.gauge_values.begin(), ui.gauge_values.end(), 39), 1);
}

}  // namespace
