/*
 * Runs TargetCheck in scratch folders and compares the events the user would see, the variation
 * index chosen and the overwrite flag. RunCheck sets up the current directory from a row's Data
 * and Config, answers the question from the row's queue and returns an Outcome. The whole table is
 * run once for each backend that reads the configuration file, so the backends have to agree on
 * every row. A last test makes sure that the check leaves the folder as it was.
 */
#include "install/target_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/target_check_texts.h"
#include "tests/install/config_test_support.h"
#include "tests/support/recording_window_side.h"

namespace {

using config_test::Backends;
using config_test::Fixture;
using config_test::ScratchFolder;
using config_test::WriteBytes;
namespace fs = std::filesystem;
namespace texts = target_check_texts;

// What the current directory holds when the check runs.
enum class Data { Folder, File, None };
// Fixture writes the file named by the row; Folder puts a directory where the file should be, so a
// mere test that the name exists is not enough.
enum class Config { Fixture, Folder, None };

struct Outcome {
  std::vector<std::string> events;
  int32_t variation_index;
  int overwrite_existing;
};

// Runs one check in a folder of its own. The fixture's name is used only with Config::Fixture, so
// the other rows can leave it empty. The results are copied out before the folder goes away.
Outcome RunCheck(const config_test::Backend& backend, Data data, Config config, const std::string& fixture,
                 std::deque<ModalAnswer> answers = {}) {
  // Has to come first: the names below are relative and must land in the scratch folder.
  ScratchFolder folder;
  if (data == Data::Folder) fs::create_directory("orx-qal-data");
  if (data == Data::File) WriteBytes("orx-qal-data", "not a folder");
  if (config == Config::Fixture) WriteBytes("Aircraft.cfg", Fixture(fixture));
  if (config == Config::Folder) fs::create_directory("Aircraft.cfg");
  RecordingWindowSide ui;
  ui.confirm_answers = std::move(answers);
  InstallState state;
  state.OverwriteExisting = 1;  // the check must clear it first
  TargetCheck(ui, backend.open, state);
  return {ui.events, state.VariationIndex, state.OverwriteExisting};
}

// What the user sees, each text as it is shown: a failure's message box,
// its status line, then Install disabled.
using Events = std::vector<std::string>;
// The events are compared as a whole list, so the order is part of what is tested: message,
// status, then the disabled button.
Events Failure(const std::string& message, const std::string& status) {
  return {"message: " + message, "status: " + status, "disable install"};
}
const Events kNoDataFolder =
    Failure("Error: Cant find Folder : ...\\orx-qal-data !!!", "Error-Cant find Folder: ...\\orx-qal-data !");
const Events kNoConfigFile = Failure("Error: Cant find Aircraft.cfg file !!!", "Error-Cant find Aircraft.cfg file!");
// Whatever the answer, the question is the only event; no status is set and Install stays enabled.
const Events kQuestion{"confirm: This variation is already installed (Quell Air Lines)! Overwrite it?"};
const Events kNothing{};

struct Case {
  const char* name;
  Data data;
  Config config;
  const char* fixture;
  // Answers for the question, taken by the recording window side. Rows that expect no question
  // leave it empty.
  std::deque<ModalAnswer> answers;
  Events events;
  // 0 after a failure, when no slot is chosen; otherwise the number of the fltsim section to use.
  int32_t variation_index;
  int overwrite_existing;
};

// The failures in their order of precedence, then the slot selection scan.
TEST(TargetCheck, WhatTheUserSeesAndWhatIsChosen) {
  using A = ModalAnswer;
  const Data D = Data::Folder;
  const Config F = Config::Fixture;
  // For the variation found in section 2, Yes gives index 2 with the flag at 1, while No and
  // Cancel give the free slot 4 with the flag at 0. Found twice, Yes takes 3, the later one. The
  // scan ends at the first missing section, so a variation behind a gap raises no question and the
  // gap's number is used. The variation and the sim type must match in case, section names need
  // not, and a match in fltsim.0 does not count. The first row lacks both folder and file and
  // reports only the folder.
  const std::vector<Case> cases{
      {"no data folder, no configuration file", Data::None, Config::None, "", {}, kNoDataFolder, 0, 0},
      {"no data folder beside a good file", Data::None, F, "scan_no_fltsim1.cfg", {}, kNoDataFolder, 0, 0},
      {"data folder is a file", Data::File, F, "scan_no_fltsim1.cfg", {}, kNoDataFolder, 0, 0},
      {"no configuration file", D, Config::None, "", {}, kNoConfigFile, 0, 0},
      {"configuration file is a folder", D, Config::Folder, "", {}, kNoConfigFile, 0, 0},
      {"no [fltsim.0]",
       D,
       F,
       "type_no_reference_section.cfg",
       {},
       Failure("Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"\" !)", "Error-Wrong Aircraft.cfg file !!!"),
       0,
       0},
      {"no sim key",
       D,
       F,
       "type_no_sim_key.cfg",
       {},
       Failure("Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"\" !)", "Error-Wrong Aircraft.cfg file !!!"),
       0,
       0},
      {"type in other case",
       D,
       F,
       "type_other_case.cfg",
       {},
       Failure("Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"orvex\" !)",
               "Error-Wrong Aircraft.cfg file !!!"),
       0,
       0},
      {"type one character longer",
       D,
       F,
       "type_one_more_character.cfg",
       {},
       Failure("Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"Orvexx\" !)",
               "Error-Wrong Aircraft.cfg file !!!"),
       0,
       0},
      {"UTF-8 byte-order mark",
       D,
       F,
       "type_utf8_mark.cfg",
       {},
       Failure("Error: Aircraft.cfg starts with a UTF-8 byte-order mark, which Windows cannot read !!!\n"
               "Save it as ANSI text (without the mark) and start the installer again.",
               "Error-Aircraft.cfg is saved as UTF-8 !"),
       0,
       0},
      {"no fltsim.1", D, F, "scan_no_fltsim1.cfg", {}, kNothing, 1, 0},
      {"three without the variation", D, F, "scan_three_without.cfg", {}, kNothing, 4, 0},
      {"variation in 2, Yes", D, F, "scan_variation_in_2.cfg", {A::Yes}, kQuestion, 2, 1},
      {"variation in 2, No", D, F, "scan_variation_in_2.cfg", {A::No}, kQuestion, 4, 0},
      {"variation in 2, Cancel", D, F, "scan_variation_in_2.cfg", {A::Cancel}, kQuestion, 4, 0},
      {"variation twice, Yes takes the last", D, F, "scan_variation_twice.cfg", {A::Yes}, kQuestion, 3, 1},
      {"variation behind a gap", D, F, "scan_gap_before_variation.cfg", {}, kNothing, 3, 0},
      {"header without keys", D, F, "scan_header_without_keys.cfg", {}, kNothing, 2, 0},
      {"variation in other case", D, F, "scan_variation_other_case.cfg", {}, kNothing, 4, 0},
      {"variation only in fltsim.0", D, F, "scan_variation_only_in_0.cfg", {}, kNothing, 1, 0},
      {"sections in other case", D, F, "scan_sections_other_case.cfg", {A::Yes}, kQuestion, 2, 1},
  };
  for (const auto& backend : Backends()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      // The answers are passed by value, so each backend starts with a full queue although the
      // check uses it up.
      const Outcome out = RunCheck(backend, c.data, c.config, c.fixture, c.answers);
      EXPECT_EQ(out.events, c.events);
      EXPECT_EQ(out.variation_index, c.variation_index);
      EXPECT_EQ(out.overwrite_existing, c.overwrite_existing);
    }
  }
}

// An empty value still appears as a pair of quotes, so the user can see that nothing was found.
TEST(TargetCheck, WrongTypeMessageQuotesWhatWasFound) {
  EXPECT_EQ(texts::WrongTypeMessage(""), "Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"\" !)");
  EXPECT_EQ(texts::WrongTypeMessage("orvex"), "Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"orvex\" !)");
}

// Uses the row that goes furthest, a variation found twice and answered with Yes: even an agreed
// overwrite only changes the state, and the file stays the same byte for byte.
TEST(TargetCheck, NeverWritesTheFile) {
  for (const auto& backend : Backends()) {
    SCOPED_TRACE(backend.name);
    ScratchFolder folder;
    fs::create_directory("orx-qal-data");
    const std::string original = Fixture("scan_variation_twice.cfg");
    WriteBytes("Aircraft.cfg", original);
    RecordingWindowSide ui;
    ui.confirm_answers = {ModalAnswer::Yes};
    InstallState state;
    TargetCheck(ui, backend.open, state);
    EXPECT_EQ(config_test::ReadBytes("Aircraft.cfg"), original);
    // No temporary file left beside it.
    EXPECT_EQ(test_support::FolderNames("."), (std::vector<std::string>{"Aircraft.cfg", "orx-qal-data"}));
  }
}

}  // namespace
