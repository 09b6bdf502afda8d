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
enum class Config { Fixture, Folder, None };

struct Outcome {
  std::vector<std::string> events;
  int32_t variation_index;
  int overwrite_existing;
};

Outcome RunCheck(const config_test::Backend& backend, Data data, Config config, const std::string& fixture,
                 std::deque<ModalAnswer> answers = {}) {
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

std::vector<std::string> FailureEvents(const std::string& message, std::string_view status) {
  return {"message: " + message, "status: " + std::string(status), "disable install"};
}

struct FailureCase {
  const char* name;
  Data data;
  Config config;
  const char* fixture;
  std::vector<std::string> events;
};

TEST(TargetCheck, FailuresInOrderOfPrecedence) {
  const auto no_data = FailureEvents(std::string(texts::NoDataFolder.message), texts::NoDataFolder.status);
  const auto no_config = FailureEvents(std::string(texts::NoConfigFile.message), texts::NoConfigFile.status);
  auto wrong_type = [](const char* found) {
    return FailureEvents(texts::WrongTypeMessage(found), texts::WrongTypeStatus);
  };
  const std::vector<FailureCase> cases{
      {"no data folder, no configuration file", Data::None, Config::None, "", no_data},
      {"no data folder beside a good file", Data::None, Config::Fixture, "scan_no_fltsim1.cfg", no_data},
      {"data folder is a file", Data::File, Config::Fixture, "scan_no_fltsim1.cfg", no_data},
      {"no configuration file", Data::Folder, Config::None, "", no_config},
      {"configuration file is a folder", Data::Folder, Config::Folder, "", no_config},
      {"no [fltsim.0]", Data::Folder, Config::Fixture, "type_no_reference_section.cfg", wrong_type("")},
      {"no sim key", Data::Folder, Config::Fixture, "type_no_sim_key.cfg", wrong_type("")},
      {"type in other case", Data::Folder, Config::Fixture, "type_other_case.cfg", wrong_type("orvex")},
      {"type one character longer", Data::Folder, Config::Fixture, "type_one_more_character.cfg",
       wrong_type("Orvexx")},
      {"UTF-8 byte-order mark", Data::Folder, Config::Fixture, "type_utf8_mark.cfg",
       FailureEvents(std::string(texts::Utf8MarkedConfigFile.message), texts::Utf8MarkedConfigFile.status)},
  };
  for (const auto& backend : Backends()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.name);
      const Outcome out = RunCheck(backend, c.data, c.config, c.fixture);
      EXPECT_EQ(out.events, c.events);
      EXPECT_EQ(out.variation_index, 0);
      EXPECT_EQ(out.overwrite_existing, 0);
    }
  }
}

TEST(TargetCheck, WrongTypeMessageQuotesWhatWasFound) {
  EXPECT_EQ(texts::WrongTypeMessage(""), "Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"\" !)");
  EXPECT_EQ(texts::WrongTypeMessage("orvex"),
            "Error: Wrong Aircraft.cfg file (need \"Orvex\" but found \"orvex\" !)");
}

struct ScanCase {
  const char* fixture;
  std::deque<ModalAnswer> answers;
  bool asked;
  int32_t variation_index;
  int overwrite_existing;
};

TEST(TargetCheck, SlotSelectionScan) {
  using A = ModalAnswer;
  const std::vector<ScanCase> cases{
      {"scan_no_fltsim1.cfg", {}, false, 1, 0},
      {"scan_three_without.cfg", {}, false, 4, 0},
      {"scan_variation_in_2.cfg", {A::Yes}, true, 2, 1},
      {"scan_variation_in_2.cfg", {A::No}, true, 4, 0},
      {"scan_variation_in_2.cfg", {A::Cancel}, true, 4, 0},
      {"scan_variation_twice.cfg", {A::Yes}, true, 3, 1},
      {"scan_gap_before_variation.cfg", {}, false, 3, 0},
      {"scan_header_without_keys.cfg", {}, false, 2, 0},
      {"scan_variation_other_case.cfg", {}, false, 4, 0},
      {"scan_variation_only_in_0.cfg", {}, false, 1, 0},
      {"scan_sections_other_case.cfg", {A::Yes}, true, 2, 1},
  };
  const std::vector<std::string> question{"confirm: " + std::string(texts::OverwriteQuestion)};
  for (const auto& backend : Backends()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(backend.name) + ": " + c.fixture);
      const Outcome out = RunCheck(backend, Data::Folder, Config::Fixture, c.fixture, c.answers);
      EXPECT_EQ(out.events, c.asked ? question : std::vector<std::string>{});
      EXPECT_EQ(out.variation_index, c.variation_index);
      EXPECT_EQ(out.overwrite_existing, c.overwrite_existing);
    }
  }
}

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
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);  // no temporary file left
  }
}

}  // namespace
