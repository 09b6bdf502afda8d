// Installers the livery kit's packer makes: a second livery, packed from
// tests/e2e/fixtures/northwind (its text saved as UTF-8), installed from
// start to end; and the installer without a livery, which refuses in one box.
// Their rows are added to CTest one by one with the program each needs
// (CMakeLists.txt).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver/driver.h"

namespace {

std::string BoxText(HWND box) {
  for (HWND child : Driver::Descendants(box)) {
    if (Driver::ClassOf(child) == "Static" && !Driver::Text(child).empty()) return Driver::Text(child);
  }
  return {};
}

// The key=value lines of one section of an INI text, in their order.
std::vector<std::string> SectionLines(const std::string& text, const std::string& header) {
  std::vector<std::string> lines;
  size_t at = text.find(header + "\r\n");
  Check(at != std::string::npos, "Aircraft.cfg has " + header);
  for (at += header.size() + 2; at < text.size() && text[at] != '[';) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

std::string Hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb));
  return text;
}

// An aircraft folder with the second livery's program and data folder.
void NorthwindFolder(Driver& d) {
  d.MakeAircraftFolder({.config = "fresh.cfg", .data_dir = false, .program_name = "orx-nwa-Install.exe"});
  CreateDirectoryA(d.PathIn("orx-nwa-data").c_str(), nullptr);
  Check(CopyFileA(d.Options().archive.c_str(), d.PathIn("orx-nwa-data\\orx-nwa_files.zip").c_str(), FALSE),
        "archive copied");
  Check(CopyFileA(d.Options().engine.c_str(), d.PathIn("orx-nwa-data\\UNZDLL.DLL").c_str(), FALSE), "engine copied");
}

// The program comes up with one box of `text` and nothing else, ends when
// it is closed, and leaves the folder as it was.
void CheckRefusedInOneBox(Driver& d, const char* program, const std::string& title, const std::string& text) {
  const std::string config = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  const std::vector<std::string> before = Driver::FilesIn(d.Folder());
  d.Start(program);
  HWND box = d.WaitForWindow(title);
  Check(d.Windows().size() == 1, "the box is the program's only window");
  CheckEqual(BoxText(box), text, "the one box");
  d.Shot(box, "refused");
  d.Press(box, VK_RETURN);
  Check(d.WaitForExit() == 0, "the program ends after the box, exit code 0");
  CheckEqual(Driver::ReadFile(d.PathIn("Aircraft.cfg")), config, "Aircraft.cfg");
  Check(Driver::FilesIn(d.Folder()) == before, "no file added");
  Check(GetFileAttributesA(d.PathIn("texture.1").c_str()) == INVALID_FILE_ATTRIBUTES, "no texture folder made");
}

void SecondLivery(Driver& d) {
  NorthwindFolder(d);
  d.Start("orx-nwa-Install.exe");

  HWND welcome = d.WaitForWindow("Welcome to the Orvex Fenmark Studio install program");
  // The characters themselves, read as Unicode from the window.
  Check(Driver::WideText(Driver::ChildOfClass(welcome, "Edit")) ==
            L"Welcome to the Northwind Air \u00C5lesund for the Keswin Orvex.\r\n\r\n"
            L"Copy the install file and the folder \"orx-nwa-data\" into\r\n"
            L"the main folder of the Keswin Orvex, then start it there.\r\n\r\n"
            L"Fenmark Studio \u2013 Troms\u00F8, caf\u00E9 edition\r\n",
        "the author's welcome text, filled in, with the letters of its UTF-8 file");
  // The author's emblem and icon in place of the kit's, as their files draw them.
  const Picture shown = Driver::Capture(welcome, /*client_only=*/true);
  CheckEqual(Hex(shown.At(20, 10)), Hex(0x2060A0), "the emblem's blue");
  CheckEqual(Hex(shown.At(20, 84 - 42)), Hex(0xFFFFFF), "the emblem's white band");
  CheckEqual(Hex(shown.At(120 + 16, 16 + 16)), Hex(0x00A040), "the icon's green");
  d.Shot(welcome, "second-livery-welcome");
  d.Press(welcome, 'N', /*alt=*/true);
  HWND main = d.WaitForWindow("orx-nwa-Install v2.3.1");
  d.Press(main, VK_RETURN);
  // The application title: the file name before its first dot, lower case after the first character.
  HWND box = d.WaitForWindow("orx-nwa-install");
  CheckEqual(BoxText(box), "Install finished --> Files extracted: 3", "the result box");
  d.Shot(box, "second-livery-result");
  d.Press(box, VK_RETURN);
  d.WaitUntil([&] { return d.Windows().size() == 1; }, "the result box closes");
  d.Click(Driver::Child(main, "Cancel"));
  Check(d.WaitForExit() == 0, "exit code 0");

  const std::vector<std::string> expected = {
      // The Windows-1252 bytes of the letters the UTF-8 file holds.
      "title=Keswin Orvex Northwind Air \xC5lesund",
      "sim=Orvex",
      "model=",
      "panel=",
      "sound=",
      "texture=1",
      "kb_checklists=",
      "kb_reference=",
      "ui_manufacturer=Keswin",
      "ui_type=Orvex",
      "ui_variation=Northwind Air \xC5lesund",
      "description=Keswin Orvex 58 Northwind Air, reg NW2201\\nFlown by Northwind Air from 05\\/1966 \x96 "
      "\xC5lesund, Troms\xF8.\\n\\nReleased 03\\/2027, d\xE9"
      "cor of 1972",
      "atc_heavy=0",
      "atc_id=NW2201",
      "atc_airline=NORTHWIND",
      "atc_flight_number=22",
  };
  const std::vector<std::string> written = SectionLines(Driver::ReadFile(d.PathIn("Aircraft.cfg")), "[fltsim.1]");
  Check(written.size() == expected.size(), "[fltsim.1] has " + std::to_string(written.size()) + " keys");
  for (size_t i = 0; i < expected.size() && i < written.size(); ++i)
    CheckEqual(written[i], expected[i], "key " + std::to_string(i + 1));

  const std::string source = d.Options().fixtures + "\\northwind\\texture\\";
  std::vector<std::string> files = Driver::FilesIn(d.PathIn("texture.1"));
  std::sort(files.begin(), files.end());
  Check(files == std::vector<std::string>({"nwa_t.bmp", "nwa_t_l.bmp", "texture.cfg"}),
        "texture.1 holds the three textures, Thumbs.db left out");
  for (const std::string& name : files)
    Check(Driver::ReadFile(d.PathIn("texture.1\\" + name)) == Driver::ReadFile(source + name), name + " as packed");
}

// The installer as the build makes it, before the packer has put a livery in.
void WithoutLivery(Driver& d) {
  d.MakeAircraftFolder({.config = "fresh.cfg", .program_name = "orx-installer.exe"});
  CheckRefusedInOneBox(
      d, "orx-installer.exe", "orx-installer",
      "This installer holds no valid livery, so it installs nothing and changes no file.\n"
      "This installer carries no livery description.\n"
      "Make the installer again from the livery's folder with the livery kit's packer (orx-pack.exe).");
}

// The second livery's installer with one letter of its description changed
// (damage_livery.py): the description no longer reads whole, so the
// installer refuses in one box and names what it misses.
void DamagedLivery(Driver& d) {
  NorthwindFolder(d);
  CheckRefusedInOneBox(
      d, "orx-nwa-Install.exe", "orx-nwa-install",
      "This installer holds no valid livery, so it installs nothing and changes no file.\n"
      "livery.cfg, [package] name: the key is missing\n"
      "livery.cfg, [package] version: the key is missing\n"
      "livery.cfg, [package] maker: the key is missing\n"
      "livery.cfg, [packagx] maker: no such key; the known keys are listed in the kit's README.txt\n"
      "livery.cfg, [packagx] name: no such key; the known keys are listed in the kit's README.txt\n"
      "livery.cfg, [packagx] version: no such key; the known keys are listed in the kit's README.txt\n"
      "Make the installer again from the livery's folder with the livery kit's packer (orx-pack.exe).");
}

// Not E2E rows: each needs its own program, so CMake adds them by name.
const Scenario kScenarios[] = {
    Scenario{"second-livery-installs", SecondLivery},
    Scenario{"installer-without-livery-refuses", WithoutLivery},
    Scenario{"installer-with-damaged-livery-refuses", DamagedLivery},
};
const ScenarioTable kTable(kScenarios);

}  // namespace
