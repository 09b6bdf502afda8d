// The installer from start to end as a user meets it: the state table of
// the main window, the error box, the application title, Cancel during an
// extraction, and the drawings that carry meaning.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "driver/walkthrough.h"

namespace {
constexpr char kTitle[] = "orx-qal-install";
constexpr char kWelcome[] = "Welcome to the Orvex Brisko install program";
constexpr char kMain[] = "orx-qal-Install v1.0";
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

std::string TextOfBox(HWND box) {
  // Our boxes and the system's hold their text in a label; the icon, when
  // there is one, is not a label.
  for (HWND child : Driver::Descendants(box)) {
    if (Driver::ClassOf(child) == "Static" && !Driver::Text(child).empty()) return Driver::Text(child);
  }
  return {};
}

// The status line, at the left end of where the layout puts it.
HWND Status(HWND main) { return Driver::ControlAt(main, 66, 28); }
HWND Gauge(HWND main) { return Driver::ChildOfClass(main, "OrxGauge"); }

struct Box {
  int left, top, width, height;
};

// Where the rule puts a window of this size.
Box CentreOnScreenForTest(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  return {std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2), std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2), w,
          h};
}

void CheckAlone(Driver& d, HWND window, const std::string& what) {
  const std::vector<HWND> windows = d.Windows();
  Check(windows.size() == 1 && windows[0] == window,
        what + " should be the program's only window, found " + std::to_string(windows.size()));
}

// The look shared by our boxes: centred on the screen, the buttons in one
// row centred below the text, left to right as given.
void CheckBoxLayout(HWND box, const std::vector<std::string>& buttons) {
  RECT r;
  GetWindowRect(box, &r);
  const Box centred = CentreOnScreenForTest(r);
  Check(r.left == centred.left && r.top == centred.top, "the box is centred on the screen");
  RECT client;
  GetClientRect(box, &client);
  std::vector<RECT> rects;
  for (const std::string& caption : buttons) {
    HWND button = Driver::Child(box, caption);
    Check(button != nullptr, "the button " + caption);
    rects.push_back(Driver::RectIn(box, button));
  }
  for (size_t i = 1; i < rects.size(); ++i) Check(rects[i].left > rects[i - 1].right, "buttons from left to right");
  Check(std::abs(rects.front().left - (client.right - rects.back().right)) <= 1, "the buttons are centred");
}

// Through the welcome window (Alt+N) to the main window.
HWND ToMainWindow(Driver& d) {
  HWND welcome = d.WaitForWindow(kWelcome);
  CheckAlone(d, welcome, "the welcome window");
  d.Press(welcome, 'N', /*alt=*/true);
  return d.WaitForWindow(kMain);
}

void CheckEnded(Driver& d, const std::string& how) { Check(d.WaitForExit() == 0, how + ": exit code 0"); }

// The gauge's pixels: border, white inside, a black bar of `percent`, text
// inverting what lies beneath.
void CheckGauge(HWND gauge, int percent) {
  CheckEqual(Driver::Text(gauge), std::to_string(percent) + "%", "gauge text");
  const Picture p = Driver::Capture(gauge, true);
  Check(p.width == 321 && p.height == 25, "gauge size " + std::to_string(p.width) + "x" + std::to_string(p.height));
  for (int x = 0; x < p.width; ++x) {
    Check(p.At(x, 0) == kBlack && p.At(x, p.height - 1) == kBlack, "gauge border at the top and bottom");
  }
  for (int y = 0; y < p.height; ++y) {
    Check(p.At(0, y) == kBlack && p.At(p.width - 1, y) == kBlack, "gauge border at the sides");
  }
  const int inner = p.width - 2;
  const int bar_end = 1 + inner * percent / 100;  // first column after the bar
  // The text's columns: wherever a pixel differs from what the bar alone gives.
  int text_left = p.width, text_right = -1, inverted_on_bar = 0, on_white = 0;
  for (int y = 1; y < p.height - 1; ++y) {
    for (int x = 1; x < p.width - 1; ++x) {
      const uint32_t plain = x < bar_end ? kBlack : kWhite;
      const uint32_t got = p.At(x, y);
      Check(got == kBlack || got == kWhite, "gauge pixels are black or white only");
      if (got != plain) {
        text_left = std::min(text_left, x);
        text_right = std::max(text_right, x);
        (x < bar_end ? inverted_on_bar : on_white)++;
      }
    }
  }
  Check(text_right >= 0, "the percentage is drawn");
  const int centre = (text_left + text_right) / 2;
  Check(std::abs(centre - p.width / 2) <= 2, "the percentage is centred (at " + std::to_string(centre) + ")");
  if (percent == 0) Check(inverted_on_bar == 0 && on_white > 0, "0%: no bar, black text on white");
  if (percent == 100) Check(on_white == 0 && inverted_on_bar > 0, "100%: a full bar, white text on it");
  if (percent > 0 && percent < 100) {
    for (int y = 1; y < p.height - 1; ++y) {
      Check(p.At(1, y) == kBlack && p.At(bar_end - 1, y) == kBlack, "the bar reaches its width");
      Check(p.At(bar_end, y) == kWhite || (bar_end >= text_left && bar_end <= text_right), "the bar ends there");
    }
  }
}

// --- the state table

void FailedCheck(Driver& d) {
  d.MakeAircraftFolder({.config = "fresh.cfg", .data_dir = false});
  d.Start();
  HWND box = d.WaitForWindow(kTitle);
  CheckAlone(d, box, "the target check's box");
  CheckEqual(TextOfBox(box), "Error: Cant find Folder : ...\\orx-qal-data !!!", "box text");
  CheckBoxLayout(box, {"OK"});
  Check(!Driver::ChildOfClass(box, "OrxPicture"), "the message box has no icon");
  d.Shot(box, "check-failed-box");
  d.Press(box, VK_RETURN);
  HWND main = ToMainWindow(d);
  CheckEqual(Driver::Text(Status(main)), "Error-Cant find Folder: ...\\orx-qal-data !", "status line");
  HWND install = Driver::Child(main, "Install"), cancel = Driver::Child(main, "Cancel");
  Check(!IsWindowEnabled(install), "Install is disabled");
  Check(Driver::Focus(main) == cancel, "the focus is on Cancel");
  d.Press(main, VK_TAB);
  // A Space pressed after the Tab reaches whatever has the focus once the
  // Tab has been handled: Cancel shows itself pushed only if it kept it.
  INPUT space{};
  space.type = INPUT_KEYBOARD;
  space.ki.wVk = VK_SPACE;
  SendInput(1, &space, sizeof space);
  d.WaitUntil([&] { return (SendMessageA(cancel, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; },
              "the Space after the Tab to push Cancel");
  Check(Driver::Focus(main) == cancel, "Tab stays on Cancel while Install is disabled");
  d.Shot(main, "blocked");
  space.ki.dwFlags = KEYEVENTF_KEYUP;  // releasing the Space presses Cancel
  SendInput(1, &space, sizeof space);
  CheckEnded(d, "Cancel");
}

void OverwriteQuestion(Driver& d) {
  d.MakeAircraftFolder({.config = "installed.cfg"});
  const std::string before = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  d.Start();
  HWND question = d.WaitForWindow("Confirm");
  CheckAlone(d, question, "the overwrite question");
  CheckEqual(TextOfBox(question), "This variation is already installed (Quell Air Lines)! Overwrite it?",
             "question text");
  Check(Driver::Focus(question) == Driver::Child(question, "&Yes"), "Yes has the focus");
  CheckBoxLayout(question, {"&Yes", "&No", "Cancel"});
  Check(Driver::ChildOfClass(question, "OrxPicture") != nullptr, "the question mark beside the text");
  d.Shot(question, "overwrite-question");
  d.Press(question, 'N');  // N alone answers No
  HWND main = ToMainWindow(d);
  CheckEqual(Driver::Text(Status(main)), "Press install...", "status line");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel");
  CheckEqual(Driver::ReadFile(d.PathIn("Aircraft.cfg")), before, "Aircraft.cfg after Cancel");
}

void ReadyThenDone(Driver& d) {
  d.MakeAircraftFolder({});
  d.Start();
  HWND main = ToMainWindow(d);
  HWND install = Driver::Child(main, "Install"), cancel = Driver::Child(main, "Cancel");
  CheckEqual(Driver::Text(Status(main)), "Press install...", "status line");
  Check(IsWindowEnabled(install) && Driver::Focus(main) == install, "Install is enabled and focused");
  CheckGauge(Gauge(main), 0);
  d.Shot(main, "ready");

  d.Press(main, VK_ESCAPE);
  d.Press(main, VK_TAB);
  // Keys are handled in turn: once the Tab has moved the focus, the Escape
  // before it has been handled too.
  d.WaitUntil([&] { return Driver::Focus(main) == cancel; }, "Tab to move to Cancel");
  Check(d.Running() && IsWindowVisible(main) && d.Windows().size() == 1, "Escape does nothing");
  d.Press(main, VK_TAB);
  d.WaitUntil([&] { return Driver::Focus(main) == install; }, "Tab to move back to Install");

  d.Press(main, VK_RETURN);  // Enter presses the focused Install
  HWND result = d.WaitForWindow(kTitle);
  // The true count of the three files: the team shows it, not the count minus one.
  const std::string done = "Install finished --> Files extracted: 3";
  CheckEqual(TextOfBox(result), done, "result box");
  Check(!IsWindowEnabled(main), "the main window is disabled while the box is open");
  d.Shot(result, "result-box");
  d.Press(result, VK_RETURN);
  d.WaitUntil([&] { return !IsWindowVisible(result) || !IsWindow(result); }, "the result box to close");
  CheckEqual(Driver::Text(Status(main)), done, "status line");
  Check(!IsWindowEnabled(install) && IsWindowEnabled(cancel), "Install disabled, Cancel enabled");
  CheckGauge(Gauge(main), 100);
  d.Shot(main, "done");

  const std::string cfg = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  Check(cfg.find("[fltsim.1]") != std::string::npos && cfg.find("ui_variation=Quell Air Lines") != std::string::npos,
        "Aircraft.cfg holds the new section");
  Check(Driver::FilesIn(d.PathIn("texture.1")).size() == 3, "texture.1 holds the three files");
  d.Click(cancel);
  CheckEnded(d, "Cancel after the install");
}

void EndsAtOnce(Driver& d, bool alt_f4) {
  d.MakeAircraftFolder({});
  const std::string before = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  d.Start();
  HWND main = ToMainWindow(d);
  if (alt_f4)
    d.Press(main, VK_F4, /*alt=*/true);
  else
    d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, alt_f4 ? "Alt+F4" : "Cancel");
  CheckEqual(Driver::ReadFile(d.PathIn("Aircraft.cfg")), before, "Aircraft.cfg");
  Check(GetFileAttributesA(d.PathIn("texture.1").c_str()) == INVALID_FILE_ATTRIBUTES, "no texture folder");
}
void CancelEnds(Driver& d) { EndsAtOnce(d, false); }
void AltF4Ends(Driver& d) { EndsAtOnce(d, true); }

// --- the error box

// As root a missing write bit does not stop Wine: the file is made immutable.
class Immutable {
 public:
  Immutable(std::string unix_path, std::string windows_path) : path_(std::move(unix_path)) {
    if (Driver::RunHost("/usr/bin/chattr +i '" + path_ + "'") != 0 || Writable(windows_path)) {
      Driver::RunHost("/usr/bin/chattr -i '" + path_ + "'");
      throw ScenarioFailure("chattr +i " + path_ +
                            " did not lock the file: it needs root and a file system with the immutable flag");
    }
  }
  ~Immutable() { Driver::RunHost("/usr/bin/chattr -i '" + path_ + "'"); }
  static bool Writable(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }

 private:
  std::string path_;
};

std::string UnixPath(const std::string& windows_path) {
  std::string p = windows_path.substr(2);  // Z:
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

void ReadOnlyConfig(Driver& d) {
  // A run that was killed may have left the file locked.
  const std::string left = d.Options().work + "\\aircraft\\Aircraft.cfg";
  if (Driver::FileExists(left) && !Immutable::Writable(left)) {
    Driver::RunHost("/usr/bin/chattr -i '" + UnixPath(left) + "'");
    Check(Immutable::Writable(left), "a locked file left behind is unlocked");
  }
  d.MakeAircraftFolder({});
  const std::string before = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  Immutable locked(UnixPath(d.PathIn("Aircraft.cfg")), d.PathIn("Aircraft.cfg"));
  d.Start();
  HWND main = ToMainWindow(d);
  d.Press(main, VK_RETURN);
  HWND error = d.WaitForWindow(kTitle);
  Check(Driver::ClassOf(error) == "#32770", "the system's message box");
  CheckEqual(TextOfBox(error), "Unable to write to .\\Aircraft.cfg.", "error text");
  d.Shot(error, "error-box");
  d.Press(error, VK_RETURN);
  d.WaitUntil([&] { return !IsWindow(error); }, "the error box to close");
  Check(IsWindowVisible(main) && !IsWindowEnabled(Driver::Child(main, "Install")), "main window open, Install off");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel after the error");
  CheckEqual(Driver::ReadFile(d.PathIn("Aircraft.cfg")), before, "Aircraft.cfg, whose write was refused");
}

// --- the application title

void TitleOf(Driver& d, const char* program_name, const std::string& title) {
  d.MakeAircraftFolder({.config = "fresh.cfg", .data_dir = false, .program_name = program_name});
  d.Start(program_name);
  HWND box = d.WaitForWindow(title);
  d.Press(box, VK_RETURN);
  HWND welcome = d.WaitForWindow(kWelcome);
  d.Click(Driver::Child(welcome, "Cancel"));
  CheckEnded(d, "the welcome window's Cancel");
}
void TitleUpperCase(Driver& d) { TitleOf(d, "INSTALL.EXE", "Install"); }
void TitleSeveralStops(Driver& d) { TitleOf(d, "Setup.Orx.v2.exe", "Setup"); }

// --- Cancel during a long extraction

// A ZIP of `count` deflated entries of `size` zero bytes each, written with
// zlib's raw deflate (PKWARE application note, 4.3.7 and 4.3.12).
void MakeLargeArchive(const std::string& path, int count, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "cannot write " + path);
  std::vector<unsigned char> zeros(size, 0), packed(compressBound(static_cast<uLong>(size)) + 64);
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = zeros.data();
  z.avail_in = static_cast<uInt>(size);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  const uint32_t packed_size = static_cast<uint32_t>(z.total_out);
  deflateEnd(&z);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, zeros.data(), static_cast<uInt>(size)));

  auto put16 = [](std::vector<unsigned char>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::vector<unsigned char>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  std::vector<unsigned char> central;
  uint32_t offset = 0;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "big%03d.bmp", i);
    const uint16_t name_len = static_cast<uint16_t>(std::strlen(name));
    std::vector<unsigned char> local;
    put32(local, 0x04034b50);
    put16(local, 20);
    put16(local, 0);
    put16(local, 8);
    put16(local, 0);
    put16(local, 0x5A21);
    put32(local, crc);
    put32(local, packed_size);
    put32(local, static_cast<uint32_t>(size));
    put16(local, name_len);
    put16(local, 0);
    local.insert(local.end(), name, name + name_len);
    std::fwrite(local.data(), 1, local.size(), f);
    std::fwrite(packed.data(), 1, packed_size, f);
    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, 8);
    put16(central, 0);
    put16(central, 0x5A21);
    put32(central, crc);
    put32(central, packed_size);
    put32(central, static_cast<uint32_t>(size));
    put16(central, name_len);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central.insert(central.end(), name, name + name_len);
    offset += static_cast<uint32_t>(local.size()) + packed_size;
  }
  std::vector<unsigned char> end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<uint32_t>(count));
  put16(end, static_cast<uint32_t>(count));
  put32(end, static_cast<uint32_t>(central.size()));
  put32(end, offset);
  put16(end, 0);
  std::fwrite(central.data(), 1, central.size(), f);
  std::fwrite(end.data(), 1, end.size(), f);
  std::fclose(f);
}

void CancelDuringExtraction(Driver& d) {
  // Many files rather than large ones: the engine inflates side by side, but
  // creates and renames every file in turn, which keeps the window open.
  constexpr int kFiles = 2000;
  constexpr size_t kSize = 64u << 10;
  d.MakeAircraftFolder({});
  MakeLargeArchive(d.PathIn("orx-qal-data\\orx-qal_files.zip"), kFiles, kSize);
  d.Start();
  HWND main = ToMainWindow(d);
  d.Press(main, VK_RETURN);
  const std::string textures = d.PathIn("texture.1");
  d.WaitUntil([&] { return !Driver::FilesIn(textures).empty(); }, "the extraction to begin");
  // While the engine works the window takes input and draws.
  CheckGauge(Gauge(main), 39);
  d.Shot(main, "extracting");
  d.Click(Driver::Child(main, "Cancel"));
  Check(Driver::FilesIn(textures).size() < static_cast<size_t>(kFiles), "Cancel came before the end of the extraction");
  // However slow the machine, the extraction runs on to its end and the
  // result box closes by itself: the program ends while no file has come
  // for a long time only if it hangs.
  d.WaitUntil([&] { return !d.Running(); }, "the program to end after the extraction", kHangLimitMs,
              [&] { return Driver::FilesIn(textures).size(); });
  CheckEnded(d, "Cancel during the extraction");
  const std::vector<std::string> files = Driver::FilesIn(textures);
  Check(files.size() == static_cast<size_t>(kFiles),
        "the extraction completed: " + std::to_string(files.size()) + " files");
}

// --- the password dialog

// An entry encrypted with the traditional PKWARE scheme: the engine asks,
// the dialog masks what is typed and OK hands it over.
void PasswordDialog(Driver& d) {
  d.MakeAircraftFolder({.archive = "encrypted.zip"});
  d.Start();
  HWND main = ToMainWindow(d);
  d.Press(main, VK_RETURN);
  HWND dialog = d.WaitForWindow("Password");
  HWND entry = Driver::ChildOfClass(dialog, "Edit");
  Check(entry && (GetWindowLongA(entry, GWL_STYLE) & ES_PASSWORD), "a masked entry");
  Check(SendMessageA(entry, EM_GETLIMITTEXT, 0, 0) == 80, "at most 80 characters");
  Check(Driver::Focus(dialog) == entry, "the entry has the focus");
  RECT r;
  GetWindowRect(dialog, &r);
  const Box centred = CentreOnScreenForTest(r);
  Check(r.left == centred.left && r.top == centred.top, "centred on the screen");
  for (char c : std::string("SECRET")) d.Press(dialog, static_cast<WORD>(c));  // typed without Shift: "secret"
  d.Shot(dialog, "password");
  d.Press(dialog, VK_RETURN);
  HWND result = d.WaitForWindow(kTitle);
  CheckEqual(TextOfBox(result), "Install finished --> Files extracted: 1", "result box");
  d.Press(result, VK_RETURN);
  d.WaitUntil([&] { return !IsWindowVisible(result) || !IsWindow(result); }, "the result box to close");
  CheckEqual(Driver::ReadFile(d.PathIn("texture.1\\texture.cfg")), "[fltsim]\r\nfallback.1=..\\texture\r\n",
             "the decrypted file");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel");
}

// --- a file the engine could not extract

// One entry of the archive arrives damaged: a box says which and what to do
// before the result, and the result counts the files truly extracted.
void DamagedEntryReported(Driver& d) {
  d.MakeAircraftFolder({.archive = "damaged.zip"});
  d.Start();
  HWND main = ToMainWindow(d);
  d.Press(main, VK_RETURN);
  HWND report = d.WaitForWindow(kTitle);
  CheckEqual(TextOfBox(report),
             "The file orx_l.bmp of the archive .\\orx-qal-data\\orx-qal_files.zip could not be extracted: the CRC "
             "of the data does not match. Copy the archive's folder from the package again, then start the "
             "installer again.",
             "the report of the file not extracted");
  d.Shot(report, "not-extracted");
  d.Press(report, VK_RETURN);
  d.WaitUntil([&] { return !IsWindow(report) || !IsWindowVisible(report); }, "the report to close");
  HWND result = d.WaitForWindow(kTitle);
  const std::string done = "Install finished --> Files extracted: 2";
  CheckEqual(TextOfBox(result), done, "result box");
  d.Press(result, VK_RETURN);
  d.WaitUntil([&] { return !IsWindow(result) || !IsWindowVisible(result); }, "the result box to close");
  CheckEqual(Driver::Text(Status(main)), done, "status line");
  std::vector<std::string> files = Driver::FilesIn(d.PathIn("texture.1"));
  std::sort(files.begin(), files.end());
  Check(files == std::vector<std::string>{"orx_t.bmp", "texture.cfg"},
        "texture.1 holds the two good files and nothing else: " + std::to_string(files.size()) + " files");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel");
}

// --- the task-bar entry

// Started minimised, the program waits as its task-bar entry: the
// application window, with the title and the icon, owning every form.
void StartsMinimised(Driver& d) {
  d.MakeAircraftFolder({});
  d.Start("orx-qal-Install.exe", SW_SHOWMINNOACTIVE);
  HWND entry = nullptr;
  d.WaitUntil(
      [&] {
        for (HWND hwnd : d.Windows()) {
          if (Driver::Text(hwnd) == kTitle && IsIconic(hwnd)) entry = hwnd;
        }
        return entry != nullptr;
      },
      "the minimised task-bar entry");
  // Its icon is not checked here: Wine answers WM_GETICON and the class
  // icon of another process's window with nothing.
  // Once the program answers a message sent to its entry, it waits in its
  // loop: whatever its start shows has been shown by then.
  DWORD_PTR ignored = 0;
  Check(SendMessageTimeoutA(entry, WM_NULL, 0, 0, SMTO_NORMAL, kHangLimitMs, &ignored) != 0,
        "the program answers while minimised");
  for (HWND hwnd : d.Windows()) Check(hwnd == entry, "nothing but the entry while minimised: " + Driver::Text(hwnd));
  // What the task bar does when the user clicks the entry.
  PostMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
  HWND main = ToMainWindow(d);
  Check(GetWindow(main, GW_OWNER) == entry && !(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_APPWINDOW),
        "the main window is owned by the entry, so its caption is not in the task bar");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel");
}

// --- the walkthrough of the demo

// Over an earlier install: every window answered as a user would, a
// screenshot of each, and the earlier section written over.
void WalkthroughAnswersEveryWindow(Driver& d) {
  d.MakeAircraftFolder({.config = "installed.cfg"});
  const std::string shots = d.Options().work + "\\shots";
  std::string error;
  const int code = Walkthrough(d.PathIn("orx-qal-Install.exe"), d.Folder(), shots, error);
  Check(code == 0, "the walkthrough: " + error);
  for (const char* shot : {"01-overwrite-question", "02-welcome", "03-main-window", "04-result", "05-done"}) {
    Check(Driver::FileExists(shots + "\\" + shot + ".png"), std::string("the screenshot ") + shot);
  }
  const std::string cfg = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
  Check(cfg.find("[fltsim.2]") == std::string::npos, "Yes installs over fltsim.1, no new section");
  Check(Driver::FilesIn(d.PathIn("texture.1")).size() == 3, "texture.1 holds the three files");
}

// --- the layout

void Layout(Driver& d) {
  d.MakeAircraftFolder({});
  d.Start();
  HWND main = ToMainWindow(d);
  RECT client;
  GetClientRect(main, &client);
  Check(client.right == 371 && client.bottom == 147, "client area 371 x 147");
  struct Row {
    const char* what;
    HWND control;
    RECT expected;  // left, top, right, bottom in the main window's client area
  };
  HWND panel = Driver::ChildOfClass(main, "OrxPanel");
  HWND image = Driver::ChildOfClass(main, "OrxPicture");
  const Row rows[] = {
      {"Panel1", panel, {8, 8, 8 + 353, 8 + 97}},
      {"Image23", image, {24, 24, 24 + 33, 24 + 33}},
      {"Gauge1", Gauge(main), {24, 64, 24 + 321, 64 + 25}},
      {"Button2", Driver::Child(main, "Cancel"), {200, 112, 275, 137}},
      {"Button1", Driver::Child(main, "Install"), {288, 112, 363, 137}},
  };
  for (const Row& row : rows) {
    Check(row.control != nullptr, std::string(row.what) + " exists");
    const RECT r = Driver::RectIn(main, row.control);
    char text[160];
    std::snprintf(text, sizeof text, "%s at %ld,%ld,%ld,%ld", row.what, r.left, r.top, r.right, r.bottom);
    Check(EqualRect(&r, &row.expected) != FALSE, text);
  }
  // The labels size themselves to their texts in "MS Sans Serif" at 11 pixels.
  const RECT status = Driver::RectIn(main, Status(main));
  const RECT progress = Driver::RectIn(main, Driver::Child(main, "Progress:"));
  char labels[160];
  std::snprintf(labels, sizeof labels, "Label2 at %ld,%ld,%ld,%ld and Label1 at %ld,%ld,%ld,%ld", status.left,
                status.top, status.right, status.bottom, progress.left, progress.top, progress.right, progress.bottom);
  // The layout gives Label2 81 pixels for "Press install..."; Wine's bold
  // "MS Sans Serif" measures it one pixel narrower.
  const RECT progress_expected{64, 40, 64 + 44, 40 + 13};
  const bool status_fits = status.left == 64 && status.top == 24 && status.bottom == 24 + 13 &&
                           (status.right == 64 + 81 || status.right == 64 + 80);
  Check(status_fits && EqualRect(&progress, &progress_expected), labels);
  // Memo1 exists and is never visible; it holds the description and its line break.
  HWND memo = Driver::ChildOfClass(main, "Edit");
  Check(memo && !IsWindowVisible(memo), "the hidden text box");
  const std::string description = Driver::Text(memo);
  Check(description.size() == 236 && description.substr(234) == "\r\n", "the description with its CR LF");

  // The panel's raised bevel, and the icon from the welcome window.
  const Picture p = Driver::Capture(main, true);
  const uint32_t light = p.At(8, 8), dark = p.At(360, 104), face = p.At(100, 9 + 2);
  char colours[96];
  std::snprintf(colours, sizeof colours, " (%06x, %06x, face %06x)", light, dark, face);
  Check(light != face && dark != face && light != dark,
        std::string("the panel's bevel: a light and a dark edge") + colours);
  Check(p.At(360, 8 + 50) == dark && p.At(8, 8 + 50) == light, "the bevel is one pixel, light left, dark right");
  bool icon_drawn = false;
  for (int y = 24; y < 56; ++y) {
    for (int x = 24; x < 56; ++x) icon_drawn |= p.At(x, y) != face;
  }
  Check(icon_drawn, "Image23 shows the icon after Next");
  Check(p.At(24 + 31, 24 + 0) == face, "the icon's transparent corner shows the panel's colour");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "Cancel");
}

const Scenario kScenarios[] = {
    E2E("check-fails-before-any-window", FailedCheck),
    E2E("overwrite-question-before-any-window", OverwriteQuestion),
    E2E("ready-enter-installs-then-done", ReadyThenDone),
    E2E("cancel-ends-at-once", CancelEnds),
    E2E("alt-f4-ends-at-once", AltF4Ends),
    E2E("error-box-for-read-only-config", ReadOnlyConfig),
    E2E("title-of-upper-case-name", TitleUpperCase),
    E2E("title-cut-at-first-full-stop", TitleSeveralStops),
    E2E("cancel-during-extraction", CancelDuringExtraction),
    E2E("main-window-layout", Layout),
    E2E("starts-minimised-as-task-bar-entry", StartsMinimised),
    E2E("password-dialog-for-encrypted-entry", PasswordDialog),
    E2E("damaged-entry-reported-before-the-result", DamagedEntryReported),
    E2E("walkthrough-answers-every-window", WalkthroughAnswersEveryWindow),
};
const ScenarioTable registered(kScenarios);
}  // namespace
