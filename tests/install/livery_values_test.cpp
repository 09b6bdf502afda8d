/*
 * Feeds livery descriptions to ReadLiveryValues as plain text and checks either the texts made
 * from the values or the exact errors. The first test looks at the livery built into the program,
 * the second at a complete other one, the third at a table of faulty ones. Nearly all the faulty
 * texts are kNorthwind with a single edit made by Replaced, so kNorthwind itself has to stay free
 * of errors, or every such row would report more than its own fault.
 */
#include "install/livery_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/profile.h"
#include "install/target_check_texts.h"
#include "install/welcome_text.h"

namespace {

// A second livery's description, every key given.
const std::string kNorthwind =
    "[package]\r\nname=orx-nwa\r\nversion=2.3.1\r\nmaker=Fenmark Studio\r\n"
    "[aircraft]\r\nsim=Orvex\r\nmanufacturer=Keswin\r\nname=Keswin Orvex\r\n"
    "[variation]\r\nname=Northwind Air\r\ntitle=Keswin Orvex Northwind Air\r\nmodel=\r\npanel=\r\nsound=\r\n"
    "kb_checklists=\r\nkb_reference=\r\natc_heavy=0\r\natc_id=NW2201\r\natc_airline=NORTHWIND\r\n"
    "atc_flight_number=22\r\n"
    "[description]\r\nline1=Northwind Air, reg NW2201\r\nline2=\r\nline3=Released 03/2027\r\n";

// Changes the first occurrence only. Keys such as name= stand in several sections, so from has to
// include enough of the value to pick the right one: "name=Northwind Air" skips the package's
// name. Text after the match stays, so replacing "title=Keswin" keeps the rest of the title. If
// from is not found, the test fails and the text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// These are the literal paths and texts of the built-in livery, so they change together with its
// description. The folder is written with ".\" in the paths but with "...\" in the messages.
TEST(LiveryValues, TheSampleLiveryGivesTheInstallersPathsAndTexts) {
  EXPECT_EQ(installer_profile::DataDir, ".\\orx-qal-data");
  EXPECT_EQ(installer_profile::ArchiveFile, ".\\orx-qal-data\\orx-qal_files.zip");
  EXPECT_EQ(installer_profile::EngineDir, ".\\orx-qal-data\\");
  EXPECT_EQ(target_check_texts::NoDataFolder().message, "Error: Cant find Folder : ...\\orx-qal-data !!!");
  EXPECT_EQ(target_check_texts::NoDataFolder().status, "Error-Cant find Folder: ...\\orx-qal-data !");
  EXPECT_EQ(target_check_texts::OverwriteQuestion,
            "This variation is already installed (Quell Air Lines)! Overwrite it?");
  EXPECT_EQ(WelcomeCaption(installer_profile::Livery), "Welcome to the Orvex Brisko install program");
  EXPECT_TRUE(OwnLiveryErrors().empty());
}

TEST(LiveryValues, ASecondLiveryFillsTheTemplateAndJoinsItsDescription) {
  const LiveryRead read = ReadLiveryValues(kNorthwind);
  // The values are looked at only when nothing was refused. Comparing with an empty list, instead
  // of calling empty(), prints the errors when this fails.
  ASSERT_EQ(read.errors, std::vector<std::string>{});
  // The lines are joined by a backslash and an n, two characters and not a line break. The empty
  // line2 is kept, which gives two joins in a row, and the slash in 03/2027 gets a backslash
  // before it.
  EXPECT_EQ(DescriptionText(read.values.description_lines), "Northwind Air, reg NW2201\\n\\nReleased 03\\/2027");
  EXPECT_EQ(read.values.version, "2.3.1");
  // The caption names the sim and the maker, while the first line of the text below names the sim
  // and the variation.
  EXPECT_EQ(WelcomeCaption(read.values), "Welcome to the Orvex Fenmark Studio install program");
  // An empty second argument selects the built-in template; a text given there is used in its
  // place, as the last check shows.
  const std::string text = WelcomeText(read.values, "");
  const std::string start =
      "\r\nWelcome to the Orvex Northwind Air install program.\r\n"
      "This program will install the Northwind Air  on your \r\nFenmark Studio's Keswin Orvex.\r\n";
  // Only the beginning is compared. If the text were shorter than start, substr would return what
  // there is and the comparison would fail without throwing.
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The folder's name is the package name with "-data" added, here orx-nwa-data.
  EXPECT_NE(text.find("\r\nmust copy the install file and the folder \"orx-nwa-data\" in the \r\n"), std::string::npos);
  // An author's own text, with LF line ends, gets CR LF and the same names.
  EXPECT_EQ(WelcomeText(read.values, "Hello from {maker}\nfor the {aircraft}.\n"),
            "Hello from Fenmark Studio\r\nfor the Keswin Orvex.\r\n");
}

TEST(LiveryValues, EveryBadValueIsRefusedWithItsMessage) {
  // One character over the limit of 2047, the smallest length that must be refused.
  const std::string long_value(2048, 'x');
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because some rows hold NUL bytes. Those rows pass the
    // length, 6 or 7, to the constructor, which would otherwise stop at the first NUL.
    std::string text;
    // The complete list in order, so an additional or a reordered error fails the row.
    std::vector<std::string> errors;
  };
  // Some rows sit just past a limit: 65536 is one over the highest version number, and 2046 is one
  // over the 2045 a description may have, which is 2047 less the two characters of the added line
  // break. That long line breaks both the limit for a line and the one for the whole description,
  // hence two errors. Without line1 the numbering has no start, so line2 and line3 count as
  // unknown keys. Faults of the file as a whole, such as a byte-order mark or a NUL, give one
  // error and none for single keys.
  const std::vector<Case> cases = {
      {"a key missing",
       Replaced(kNorthwind, "atc_id=NW2201\r\n", ""),
       {"livery.cfg, [variation] atc_id: the key is missing"}},
      {"a needed value empty",
       Replaced(kNorthwind, "maker=Fenmark Studio", "maker="),
       {"livery.cfg, [package] maker: the value is empty"}},
      {"a misspelt key",
       Replaced(kNorthwind, "panel=\r\n", "panel=\r\natc_hevy=1\r\n"),
       {"livery.cfg, [variation] atc_hevy: no such key; the known keys are listed in the kit's README.txt"}},
      {"a bracket in the variation's name",
       Replaced(kNorthwind, "name=Northwind Air", "name=Northwind [Air]"),
       {"livery.cfg, [variation] name: holds a '[' or ']', which would read as a section header in Aircraft.cfg"}},
      {"a control character",
       Replaced(kNorthwind, "title=Keswin", "title=Kes\x01win"),
       {"livery.cfg, [variation] title: holds a line break or another control character, which would end the "
        "line in Aircraft.cfg"}},
      {"a value too long to read back",
       Replaced(kNorthwind, "atc_id=NW2201", "atc_id=" + long_value),
       {"livery.cfg, [variation] atc_id: is longer than 2047 characters, which Aircraft.cfg's readers cut short"}},
      {"a backslash in the description",
       Replaced(kNorthwind, "line2=", "line2=C:\\Orvex"),
       {"livery.cfg, [description] line2: holds a backslash, which the simulator would read as the start of a "
        "line break (\\n)"}},
      {"a backslash in the title",
       Replaced(kNorthwind, "title=Keswin", "title=Kes\\win"),
       {"livery.cfg, [variation] title: holds a backslash, which the simulator would read as the start of a line "
        "break (\\n)"}},
      {"a description too long to read back with its line break",
       Replaced(kNorthwind, "line2=", "line2=" + std::string(2046, 'x')),
       {"livery.cfg, [description] line2: is longer than 2045 characters, which with the line break the "
        "installer's window adds is more than Aircraft.cfg's readers take",
        "livery.cfg, [description] line1: the whole description is longer than 2045 characters, which with the "
        "line break the installer's window adds is more than Aircraft.cfg's readers take"}},
      {"no description",
       Replaced(kNorthwind, "line1=Northwind Air, reg NW2201\r\n", ""),
       {"livery.cfg, [description] line1: the key is missing; the description has at least one line",
        "livery.cfg, [description] line2: no such key; the known keys are listed in the kit's README.txt",
        "livery.cfg, [description] line3: no such key; the known keys are listed in the kit's README.txt"}},
      {"a version with letters",
       Replaced(kNorthwind, "version=2.3.1", "version=2.3b"),
       {"livery.cfg, [package] version: \"2.3b\" is not a version of one to four numbers from 0 to 65535 joined by "
        "dots, such as 1.0"}},
      {"a version number too large",
       Replaced(kNorthwind, "version=2.3.1", "version=1.65536"),
       {"livery.cfg, [package] version: \"1.65536\" is not a version of one to four numbers from 0 to 65535 "
        "joined by dots, such as 1.0"}},
      {"a name Windows forbids",
       Replaced(kNorthwind, "name=orx-nwa", "name=orx:nwa"),
       {"livery.cfg, [package] name: the package name \"orx:nwa\" holds the character ':', which Windows does not "
        "allow in a file name"}},
      {"a device name",
       Replaced(kNorthwind, "name=orx-nwa", "name=Com1"),
       {"livery.cfg, [package] name: the package name \"Com1\" is the name of a Windows device, which cannot name "
        "a file"}},
      {"a dot in the name",
       Replaced(kNorthwind, "name=orx-nwa", "name=orx.nwa"),
       {"livery.cfg, [package] name: the package name \"orx.nwa\" holds a dot, which would cut the installer's "
        "title short (its text is the file name before the first dot)"}},
      {"a letter outside ASCII",
       Replaced(kNorthwind, "name=orx-nwa", "name=orx-n\xE9"),
       {"livery.cfg, [package] name: the package name \"orx-n\xE9\" may hold only ASCII letters, digits, blanks and "
        "- _ ( ) + , ; = ! # & ' @ $ % ~"}},
      {"a file saved as UTF-16",
       std::string("\xFF\xFE[\0p\0", 6),
       {"livery.cfg is kept as Unicode (UTF-8 with a byte-order mark, or UTF-16), not as the packer writes it"}},
      {"a file saved as UTF-8 with its mark",
       "\xEF\xBB\xBF" + kNorthwind,
       {"livery.cfg is kept as Unicode (UTF-8 with a byte-order mark, or UTF-16), not as the packer writes it"}},
      {"an empty file", "", {"livery.cfg is empty or not a text file"}},
      {"a NUL byte",
       Replaced(kNorthwind, "sound=", std::string("sound=\0", 7)),
       {"livery.cfg is empty or not a text file"}},
  };
  for (const Case& c : cases) {
    const LiveryRead read = ReadLiveryValues(c.text);
    // EXPECT lets the remaining rows run after a failure, and the name tells which row it was.
    EXPECT_EQ(read.errors, c.errors) << c.name;
  }
}

}  // namespace
