// The kit's packer as a Windows author meets it: started from Explorer
// (a double-click, or a livery folder dropped on it) it opens its window;
// from a command window it prints as ever. --program is the kit's
// orx-pack.exe, which finds the kit's other files and the sample livery
// beside it; --archive is the build's package ZIP of that livery.
#include <cstdio>
#include <filesystem>

#include "driver/driver.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "Livery kit: make an installer package";

struct Places {
  std::string kit;      // the kit's folder, where the program is
  std::string livery;   // a copy of the sample livery: work\liveries\my-livery
  std::string package;  // where the window puts its package by default
};

Places LayOut(Driver& d) {
  const fs::path work = d.Options().work, kit = fs::path(d.Options().program).parent_path();
  fs::remove_all(work);
  fs::create_directories(work / "liveries");
  fs::copy(kit / "livery", work / "liveries" / "my-livery", fs::copy_options::recursive);
  return {kit.string(), (work / "liveries" / "my-livery").string(), (work / "liveries" / "orx-qal-package").string()};
}

// The window's fields in their order: the livery folder, the output
// folder, the problems and notes, the result.
std::string Field(HWND window, int n) { return Driver::Text(Driver::ChildOfClass(window, "Edit", n)); }

std::string WaitForResult(Driver& d, HWND window) {
  d.WaitUntil(
      [&] {
        const std::string result = Field(window, 3);
        return result.rfind("Made ", 0) == 0 || result.rfind("Nothing was made", 0) == 0;
      },
      "the result of the pack");
  return Field(window, 3);
}

std::string Made(const std::string& package) {
  return "Made " + package + "\\orx-qal-Install.exe and its data folder with 4 texture files.";
}

// What the user gets, and the author's try folder, with the bytes of the
// build's own package.
void CheckPackage(Driver& d, const std::string& package) {
  Check(Driver::ReadFile(package + "\\orx-qal-Install-1.0.zip") == Driver::ReadFile(d.Options().archive),
        "the package ZIP is the build's, byte for byte");
  for (const char* name : {"orx-qal-Install.exe", "orx-qal-data\\orx-qal_files.zip", "orx-qal-data\\UNZDLL.DLL",
                           "orx-qal-try\\orx-qal-Install.exe", "orx-qal-try\\Aircraft.cfg"})
    Check(Driver::FileExists(package + "\\" + name), std::string(name) + " is in the package folder");
}

// A window of any process with this caption (the installer the packer
// starts is not the driver's own process).
HWND WaitForAnyWindow(Driver& d, const std::string& caption) {
  HWND found = nullptr;
  d.WaitUntil(
      [&] {
        found = FindWindowA(nullptr, caption.c_str());
        return found && IsWindowVisible(found);
      },
      "the window \"" + caption + "\"");
  d.WaitDrawn(found);
  return found;
}

void Close(Driver& d, HWND window, DWORD code) {
  d.Click(Driver::Child(window, "Close"));
  CheckEqual(std::to_string(d.WaitForExit()), std::to_string(code), "the exit code after Close");
}

void TypedFolder(Driver& d) {
  const Places p = LayOut(d);
  d.StartFromExplorer(d.Options().program, p.kit);
  HWND window = d.WaitForWindow(kCaption);
  Check(d.Windows().size() == 1, "the window is the program's only one");
  CheckEqual(Field(window, 3), "Pick the livery folder, then press Pack.", "the result before a pack");
  d.Shot(window, "start");
  d.BringToFront(window);
  d.Click(Driver::ChildOfClass(window, "Edit", 0));
  d.WaitUntil([&] { return Driver::Focus(window) == Driver::ChildOfClass(window, "Edit", 0); },
              "the focus in the livery field");
  d.Type(window, p.livery);
  d.WaitUntil([&] { return Field(window, 1) == p.package; }, "the output folder beside the livery folder");
  d.Press(window, VK_RETURN);
  CheckEqual(WaitForResult(d, window), Made(p.package), "the result");
  CheckEqual(Field(window, 2), "", "problems and notes");
  Check(IsWindowEnabled(Driver::Child(window, "Open the output &folder")), "the output folder can be opened");
  d.Shot(window, "made");
  CheckPackage(d, p.package);
  // The installer in the try folder, as the user will see it.
  d.Click(Driver::Child(window, "&Try the installer"));
  HWND welcome = WaitForAnyWindow(d, "Welcome to the Orvex Brisko install program");
  d.Shot(welcome, "try-welcome");
  d.Click(Driver::Child(welcome, "Cancel"));
  d.WaitUntil([&] { return !IsWindow(welcome); }, "the installer to close");
  Close(d, window, 0);
}

// Browse..., then the folder typed into the system's picker.
void Pick(Driver& d, HWND window, const char* button, const std::string& caption, const std::string& folder) {
  d.BringToFront(window);
  d.Click(Driver::Child(window, button));
  HWND picker = d.WaitForWindow(caption);
  d.Shot(picker, "picker");
  // Into its name field, wherever the picker put the focus.
  HWND name = Driver::ChildOfClass(picker, "Edit");
  Check(name != nullptr, "the picker has a name field");
  d.Click(name);
  d.WaitUntil([&] { return Driver::Focus(picker) == name; }, "the focus in the picker's name field");
  d.Type(picker, folder);
  d.WaitUntil([&] { return Driver::Text(name) == folder; }, "the typed folder in the picker");
  d.Press(picker, VK_RETURN);
  d.WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, "the picker to close");
}

void PickedFolder(Driver& d) {
  const Places p = LayOut(d);
  d.StartFromExplorer(d.Options().program, p.kit);
  HWND window = d.WaitForWindow(kCaption);
  Pick(d, window, "&Browse...", "The livery folder", p.livery);
  CheckEqual(Field(window, 0), p.livery, "the picked livery folder");
  CheckEqual(Field(window, 1), p.package, "the output folder beside it");
  // The kit's own folder is never the output folder.
  Pick(d, window, "Bro&wse...", "The output folder", p.kit);
  d.Click(Driver::Child(window, "&Pack"));
  CheckEqual(WaitForResult(d, window),
             "Nothing was made: the output folder is the kit's own folder; pick another one, or leave it empty for "
             "NAME-package beside the livery folder.",
             "the kit's folder refused");
  Check(!Driver::FileExists(p.kit + "\\orx-qal-Install.exe"), "nothing written into the kit's folder");
  // A folder with other things in it: they stay, and are named.
  const std::string liveries = fs::path(p.livery).parent_path().string();
  Pick(d, window, "Bro&wse...", "The output folder", liveries);
  d.Click(Driver::Child(window, "&Pack"));
  CheckEqual(WaitForResult(d, window), Made(liveries), "the result");
  CheckEqual(Field(window, 2),
             "note: the output folder also holds my-livery, not of this package; left as they are\r\n",
             "problems and notes");
  CheckPackage(d, liveries);
  Close(d, window, 0);
}

void DroppedFolder(Driver& d) {
  const Places p = LayOut(d);
  d.StartFromExplorer(d.Options().program, p.kit, p.livery);
  HWND window = d.WaitForWindow(kCaption);
  CheckEqual(WaitForResult(d, window), Made(p.package), "the result");
  CheckEqual(Field(window, 0), p.livery, "the dropped folder");
  CheckEqual(Field(window, 2), "", "problems and notes");
  d.Shot(window, "made");
  CheckPackage(d, p.package);
  Close(d, window, 0);
}

// The copy of the sample's livery.cfg with `from` replaced by `to`.
void EditDescription(const Places& p, const std::string& from, const std::string& to) {
  const std::string cfg = p.livery + "\\livery.cfg";
  std::string text = Driver::ReadFile(cfg);
  text.replace(text.find(from), from.size(), to);
  FILE* f = std::fopen(cfg.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void RefusedFolder(Driver& d) {
  const Places p = LayOut(d);
  fs::create_directories(fs::path(p.livery) / "texture" / "night");
  EditDescription(p, "title=Keswin Orvex Quell Air Lines", "");
  d.StartFromExplorer(d.Options().program, p.kit, p.livery);
  HWND window = d.WaitForWindow(kCaption);
  CheckEqual(WaitForResult(d, window), "Nothing was made: 2 problems to mend in the livery's folder.", "the result");
  CheckEqual(Field(window, 2),
             "livery.cfg, [variation] title: the key is missing\r\n"
             "texture\\night: a sub-folder; the installer puts every file directly into texture.N, so move its files "
             "up or take it out\r\n",
             "problems and notes");
  Check(!IsWindowEnabled(Driver::Child(window, "Open the output &folder")), "no output folder to open");
  d.Shot(window, "refused");
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(fs::path(p.livery).parent_path()))
    beside.push_back(e.path().filename().string());
  Check(beside == std::vector<std::string>{"my-livery"}, "nothing made beside the livery folder");
  Close(d, window, 1);

  // A file dropped in the place of the folder: the answer in the window too.
  const std::string cfg = p.livery + "\\livery.cfg";
  d.StartFromExplorer(d.Options().program, p.kit, cfg);
  window = d.WaitForWindow(kCaption);
  CheckEqual(WaitForResult(d, window), "Nothing was made: 1 problem to mend in the livery's folder.", "a file dropped");
  CheckEqual(Field(window, 2), cfg + ": there is no such folder\r\n", "problems and notes");
  Close(d, window, 1);
}

// A letter of the author's UTF-8 file that Windows-1252 lacks: the window
// shows the character the packer names, not its bytes.
void NamesACharacter(Driver& d) {
  const Places p = LayOut(d);
  EditDescription(p, "name=Quell Air Lines", "name=Quell Ai\xC5\x99 Lines");
  d.StartFromExplorer(d.Options().program, p.kit, p.livery);
  HWND window = d.WaitForWindow(kCaption);
  CheckEqual(WaitForResult(d, window), "Nothing was made: 1 problem to mend in the livery's folder.", "the result");
  Check(Driver::WideText(Driver::ChildOfClass(window, "Edit", 2)) ==
            L"livery.cfg, line 20: the character U+0159 '\u0159' is not in Windows-1252, the code page of the "
            L"simulator's files; put another in its place\r\n",
        "the problem names the character: " + Field(window, 2));
  d.Shot(window, "names-a-character");
  Close(d, window, 1);
}

// A command window shares its console: the packer prints and ends as it
// always has, with a livery folder alone packing into the current folder.
void CommandWindow(Driver& d) {
  const Places p = LayOut(d);
  const std::string here = d.Options().work + "\\here";
  fs::create_directories(here);
  const std::string program = "\"" + d.Options().program + "\"";
  // cmd /c takes off the outer quotes.
  d.StartInConsole("\"" + program + "\"", here);
  CheckEqual(std::to_string(d.WaitForExit()), "2", "without arguments: the usage's exit code");
  d.StartInConsole("\"" + program + " \"" + p.livery + "\"\"", here);
  CheckEqual(std::to_string(d.WaitForExit()), "0", "with the livery folder alone");
  CheckPackage(d, here);
  Check(!fs::exists(p.package), "nothing beside the livery folder");
}

// Not E2E rows: they need the kit's packer, so CMake adds them by name.
const Scenario kScenarios[] = {
    Scenario{"pack-window-typed-folder", TypedFolder},          Scenario{"pack-window-picked-folder", PickedFolder},
    Scenario{"pack-window-dropped-folder", DroppedFolder},      Scenario{"pack-window-refused-folder", RefusedFolder},
    Scenario{"pack-window-names-a-character", NamesACharacter}, Scenario{"pack-from-command-window", CommandWindow},
};
const ScenarioTable kTable(kScenarios);

}  // namespace
