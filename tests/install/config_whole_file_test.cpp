// The target check reads Aircraft.cfg once, through our own reading of its
// bytes, where the profile functions would read it once per key. Held here
// against the profile functions themselves on a large file (3,000
// variations, 2.4 MB) that mixes every form their rules treat apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/config_access.h"
#include "install/target_check.h"
#include "tests/install/config_test_support.h"
#include "tests/support/recording_window_side.h"

namespace {

#ifdef _WIN32
using config_test::ScratchFolder;
using config_test::WriteBytes;

constexpr int kSections = 3000;
// ui_variation first: the scan reads it.
const std::vector<std::string> kKeys = {"ui_variation", "description", "atc_id", "no_such_key"};

std::string Number(int n) { return std::to_string(n); }

// Section n in one of eleven forms; the livery's variation ("Quell Air
// Lines") is in some, exactly or nearly.
std::string Section(int n) {
  const std::string i = Number(n);
  std::string head = "[fltsim." + i + "]\r\n";
  std::string variation = "ui_variation=Livery " + i + "\r\n";
  std::string body = "title=Keswin Orvex livery " + i + "\r\nsim=Orvex\r\nmodel=\r\ntexture=" + i + "\r\n";
  switch (n % 11) {
    case 1:  // names in other cases and with blanks around them
      head = "  [ FLTSIM." + i + " ]  \r\n";
      variation = "  UI_Variation  =  Livery " + i + "  \r\n";
      break;
    case 2:  // quoted values, one pair of quotes taken off
      variation = "ui_variation=\"Livery " + i + "\"\r\n";
      body += "atc_id='KB" + i + "'\r\natc_airline=\"half\r\n";
      break;
    case 3:  // comments, lines without an equals sign, a key without a name
      body += ";ui_variation=commented\r\njust a line\r\n=nameless\r\n\r\n\r\n";
      break;
    case 4:  // a key twice: the first counts
      variation += "ui_variation=Second " + i + "\r\n";
      break;
    case 5:  // a value longer than the read area, tabs and Ctrl-Z as blanks
      body += "description=" + std::string(2100 + n % 7, 'd') + "\r\n\tatc_id\t=\tKB" + i + "\x1a\r\n";
      break;
    case 6:  // LF and lone CR line ends
      head = "[fltsim." + i + "]\n";
      variation = "ui_variation=Livery " + i + "\r";
      break;
    case 7:  // the section again further down is never read
      body += "atc_id=first\r\n";
      break;
    default:
      body += "description=A livery of the Keswin Orvex, number " + i +
              ".\\nIts second line, as long as an installed one's.\\nDated 01\\/02\\/2026.\r\n";
      break;
  }
  if (n == 1234 || n == 2400) variation = "ui_variation=Quell Air Lines\r\n";
  if (n == 2000) variation = "ui_variation=quell air lines\r\n";  // not the same: case counts
  if (n == 2500) variation = "ui_variation=\"Quell Air Lines\"\r\n";
  if (n == 2501) variation = "ui_variation=Quell Air Lines \r\n";  // the last one
  std::string filler;
  for (int k = 0; k < 12; ++k) filler += "param_" + Number(k) + "=value " + Number(n * k) + " of the aircraft\r\n";
  return head + body + variation + filler + "\r\n";
}

std::string LargeFile() {
  std::string out = "[fltsim.0]\r\ntitle=Keswin Orvex\r\nsim=Orvex\r\n\r\n";
  for (int n = 1; n <= kSections; ++n) out += Section(n);
  for (int n = 7; n <= kSections; n += 11) out += "[FltSim." + Number(n) + "]\r\natc_id=second\r\n";
  out += "[fltsim." + Number(kSections + 1) + "]\r\n;no keys\r\n[General]\r\natc_type=ORVEX\r\n";
  return out;
}

TEST(ConfigWholeFile, ReadsWhatTheProfileFunctionsReadOnALargeFile) {
  ScratchFolder folder;
  const std::string bytes = LargeFile();
  ASSERT_GT(bytes.size(), 2'300'000u);
  WriteBytes("Aircraft.cfg", bytes);
  const auto profile = config_test::Backends().back();
  ASSERT_EQ(std::string(profile.name), "profile functions");

  // What the profile functions read, once per key as they are made to.
  struct Read {
    std::vector<std::string> values;  // one per key of kKeys
    bool present;
  };
  std::vector<Read> expected;
  const auto through_functions = profile.open(".\\Aircraft.cfg");
  for (int n = 0; n <= kSections + 2; ++n) {
    const std::string section = "fltsim." + Number(n);
    Read read{{}, through_functions->SectionExists(section)};
    for (const std::string& key : kKeys) read.values.push_back(through_functions->ReadString(section, key, ""));
    expected.push_back(read);
  }

  for (const auto& backend : config_test::Backends()) {
    SCOPED_TRACE(backend.name);
    const auto access = backend.open(".\\Aircraft.cfg");
    const ini::Document& whole = access->ReadWholeFile();
    int differences = 0;
    for (int n = 0; n < static_cast<int>(expected.size()) && differences < 10; ++n) {
      const std::string section = "fltsim." + Number(n);
      for (size_t k = 0; k < kKeys.size(); ++k) {
        if (whole.Read(section, kKeys[k]).value_or("") != expected[n].values[k]) {
          ADD_FAILURE() << section << "/" << kKeys[k] << ": the profile functions read \"" << expected[n].values[k]
                        << "\"";
          ++differences;
        }
      }
      if (whole.HasKeys(section) != expected[n].present) {
        ADD_FAILURE() << section << ": the profile functions list " << (expected[n].present ? "keys" : "none");
        ++differences;
      }
    }
  }

  // The scan as the profile functions see it: the last section before the
  // first absent one that holds the variation exactly.
  int32_t free = 1, match = 0;
  for (; expected[free].present; ++free)
    if (expected[free].values[0] == "Quell Air Lines") match = free;
  ASSERT_EQ(free, kSections + 1);
  ASSERT_EQ(match, 2501);  // its blank after the name is trimmed, 2500's quotes are taken off
  std::filesystem::create_directory("orx-qal-data");
  for (const ModalAnswer answer : {ModalAnswer::Yes, ModalAnswer::No}) {
    RecordingWindowSide ui;
    ui.confirm_answers = {answer};
    InstallState state;
    TargetCheck(ui, profile.open, state);
    EXPECT_EQ(state.VariationIndex, answer == ModalAnswer::Yes ? match : free);
    EXPECT_EQ(state.OverwriteExisting, answer == ModalAnswer::Yes ? 1 : 0);
  }
}
#endif

}  // namespace
