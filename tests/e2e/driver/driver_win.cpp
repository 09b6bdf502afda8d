/*
 * Runs a program as a separate process and works it from outside: its windows are looked up by
 * process id, input goes through the system's input queue, and pixels are read off the screen. A
 * folder is built first, Launch then fills process_, and the waits, window lookups and exit code
 * all rest on that one record. The waits for windows, focus and drawing go through WaitUntil,
 * which polls against a deadline. Failures leave as a ScenarioFailure thrown by Check, so a
 * scenario stops at the first one.
 */
#include "driver.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/host_command_win.h"
#include "tests/support/window_probe_win.h"

// The list is built on first use, so a ScenarioTable constructed during static initialisation can
// add to it whatever order the source files are initialised in.
std::vector<Scenario>& ScenarioTable::All() {
  static std::vector<Scenario> all;
  return all;
}

void Check(bool condition, const std::string& what) {
  if (!condition) throw ScenarioFailure(what);
}

void CheckEqual(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual != expected) throw ScenarioFailure(what + ": expected \"" + expected + "\", got \"" + actual + "\"");
}

// An empty path stays empty, so an option that was not given can still be told by empty().
std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  return host_command::OnDriveZ(path);
}

namespace {
// Works depth first, because RemoveDirectoryA takes only an empty folder. A path that does not
// exist passes through without an error, and failed deletions are not reported.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      // Without this the recursion would enter the folder itself again, and its parent.
      if (name == "." || name == "..") continue;
      const std::string full = path + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // DeleteFileA refuses a file marked read-only, so the attributes are reset first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &data));
    // The search holds the folder open; it has to be closed before the folder can go.
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

// Creates each level in turn, since CreateDirectoryA makes only the last one. Starting at 3 skips
// the drive root: for "Z:\a\b" it creates "Z:\a" at i = 4 and "Z:\a\b" at i = 6. A level that
// already exists just fails, which is ignored.
void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

void Copy(const std::string& from, const std::string& to) {
  Check(CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE, "cannot copy " + from + " to " + to);
}

// The virtual key decides which key is meant; the scan code goes along for programs that look at
// it in the key message.
INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}
}  // namespace

namespace {
// A borrowed copy of process_.hProcess, for the static EndRunningProgram, which has no Driver at
// hand. Launch sets it and the destructor clears it; the handle is closed only through process_.
HANDLE running_program = nullptr;
}

void Driver::EndRunningProgram() {
  if (running_program) TerminateProcess(running_program, 1);
}

Driver::Driver(DriverOptions options) : options_(std::move(options)) {}

Driver::~Driver() {
  // Forgotten before the handle is closed below, since a closed handle's value may be reused for
  // another object.
  running_program = nullptr;
  // A program that the scenario left running is ours to end.
  if (Running()) TerminateProcess(process_.hProcess, 1);
  if (process_.hProcess) CloseHandle(process_.hProcess);
  if (process_.hThread) CloseHandle(process_.hThread);
}

// Call this before Start, which takes both the program's path and its current directory from
// folder_. The whole work folder is emptied, so nothing from an earlier scenario is carried over.
std::string Driver::MakeAircraftFolder(const FolderSpec& spec) {
  RemoveTree(options_.work);
  folder_ = options_.work + "\\aircraft";
  MakeFolders(folder_);
  if (spec.config) Copy(options_.fixtures + "\\" + spec.config, PathIn("Aircraft.cfg"));
  if (spec.data_dir) {
    CreateDirectoryA(PathIn("orx-qal-data").c_str(), nullptr);
    Copy(spec.archive ? options_.fixtures + "\\" + spec.archive : options_.archive,
         PathIn("orx-qal-data\\orx-qal_files.zip"));
    Copy(options_.engine, PathIn("orx-qal-data\\UNZDLL.DLL"));
  }
  Copy(options_.program, PathIn(spec.program_name));
  return folder_;
}

void Driver::Start(const char* program_name, WORD show) { StartProgram(PathIn(program_name), folder_, show); }

// The quotes keep a path with spaces in one piece: with no application name given, CreateProcessA
// takes the program from the start of the command line.
void Driver::StartProgram(const std::string& path, const std::string& directory, WORD show) {
  Launch(nullptr, "\"" + path + "\"", directory, show, 0);
}

void Driver::StartFromExplorer(const std::string& path, const std::string& directory, const std::string& dropped) {
  Launch(nullptr, "\"" + path + "\"" + (dropped.empty() ? "" : " \"" + dropped + "\""), directory, SW_SHOWNORMAL,
         CREATE_NEW_CONSOLE);
}

// The process recorded is cmd.exe, not the command it runs: Running and Windows refer to cmd.exe,
// and WaitForExit returns the code that it passes on.
void Driver::StartInConsole(const std::string& command, const std::string& directory) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  const std::string cmd = std::string(system) + "\\cmd.exe";
  Launch(cmd.c_str(), "cmd.exe /c " + command, directory, SW_SHOWNORMAL, CREATE_NEW_CONSOLE);
}

// The command comes by value because CreateProcessA wants a writable buffer.
void Driver::Launch(const char* application, std::string command, const std::string& directory, WORD show,
                    DWORD flags) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show;
  Check(CreateProcessA(application, command.data(), nullptr, nullptr, FALSE, flags, nullptr, directory.c_str(), &si,
                       &process_) != FALSE,
        "cannot start " + command);
  running_program = process_.hProcess;
}

// A timeout of zero only asks and does not wait. Before any start the handle is null and the
// answer is false.
bool Driver::Running() const { return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

DWORD Driver::WaitForExit(int timeout_ms) {
  Check(process_.hProcess != nullptr, "the program was never started");
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
    // Hung, or waiting for input that never came: which one, for the reader.
    std::string answer = "none of its windows on the screen";
    for (HWND hwnd : Windows()) {
      DWORD_PTR ignored = 0;
      answer = SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) ? "its windows answer messages"
                                                                                     : "its windows do not answer";
    }
    Check(false, "the program did not end within " + std::to_string(timeout_ms / 1000) + " s (" + answer + ")");
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

std::vector<HWND> Driver::Windows() const { return window_probe::TopWindows(process_.dwProcessId); }

// The condition is tested before the deadline, so one that already holds passes even with a
// timeout of zero. `done` may also throw to end the wait early, as WaitForWindow does when the
// program has gone.
void Driver::WaitUntil(const std::function<bool()>& done, const std::string& what, int timeout_ms,
                       const std::function<size_t()>& progress) {
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  size_t seen = progress ? progress() : 0;
  while (!done()) {
    if (progress && progress() != seen) {
      seen = progress();
      // The limit runs from the last change seen: with 180 s allowed and a change noticed at 170
      // s, the new deadline is 350 s.
      end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    }
    Check(GetTickCount64() < end, "timed out waiting for " + what);
    Sleep(30);
  }
}

HWND Driver::WaitForWindow(const std::string& caption, int timeout_ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND hwnd : Windows()) {
          if (Text(hwnd) == caption) {
            found = hwnd;
            return true;
          }
        }
        // Fails at once instead of sitting out the whole timeout for a window that can no longer
        // come.
        Check(Running(), "the program ended while waiting for the window \"" + caption + "\"");
        return false;
      },
      "the window \"" + caption + "\"", timeout_ms);
  WaitDrawn(found);
  return found;
}

void Driver::WaitDrawn(HWND top) {
  // A thread answers a sent message only while it waits for messages, so
  // the code that showed the window and set its focus has run.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(top, WM_NULL, 0, 0, SMTO_NORMAL, kHangLimitMs, &ignored);
  WaitUntil(
      [&] {
        // A window closed meanwhile ends the wait without failing, so a caller that goes on to use
        // it must check that it is still there.
        if (!IsWindow(top)) return true;
        std::vector<HWND> all = Descendants(top);
        all.push_back(top);
        for (HWND hwnd : all) {
          // With no rectangle asked for, GetUpdateRect just tells whether something waits to be
          // painted; FALSE keeps it from erasing the background.
          if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) return false;
        }
        return true;
      },
      "the window \"" + Text(top) + "\" to be drawn");
}

std::string Driver::Text(HWND hwnd) { return window_probe::Text(hwnd); }

std::wstring Driver::WideText(HWND hwnd) { return window_probe::WideText(hwnd); }

std::string Driver::ClassOf(HWND hwnd) { return window_probe::ClassOf(hwnd); }

std::vector<HWND> Driver::Descendants(HWND top) { return window_probe::Children(top); }

HWND Driver::Child(HWND top, const std::string& text) { return window_probe::ChildWithText(top, text); }

HWND Driver::ChildOfClass(HWND top, const std::string& window_class, int n) {
  for (HWND hwnd : Descendants(top)) {
    // `n` counts down only on a class match, because && stops before it otherwise: n = 1 passes
    // over the first match and returns the second. Case is ignored, as Windows does for class
    // names.
    if (lstrcmpiA(ClassOf(hwnd).c_str(), window_class.c_str()) == 0 && n-- == 0) return hwnd;
  }
  return nullptr;
}

// Of the visible controls that contain the point, the smallest wins: a 80 x 16 label (1280) beats
// the 200 x 100 group box (20000) around it. On equal areas the one listed first stays.
HWND Driver::ControlAt(HWND top, int x, int y) {
  HWND best = nullptr;
  LONG best_area = 0;
  for (HWND hwnd : Descendants(top)) {
    if (!IsWindowVisible(hwnd)) continue;
    const RECT r = RectIn(top, hwnd);
    const LONG area = (r.right - r.left) * (r.bottom - r.top);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && (!best || area < best_area)) {
      best = hwnd;
      best_area = area;
    }
  }
  return best;
}

// GetFocus sees only the calling thread's focus, so the other thread's state is queried instead.
// The result is null when nothing there has the focus.
HWND Driver::Focus(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info);
  return info.hwndFocus;
}

RECT Driver::RectIn(HWND top, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // A RECT is laid out as two points, top left and bottom right, hence the count of 2. The null
  // source window stands for screen coordinates.
  MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Driver::BringToFront(HWND top) {
  if (GetForegroundWindow() == top) return;
  // This is a request that the system may turn down, so the wait below checks what came of it.
  SetForegroundWindow(top);
  WaitUntil([&] { return GetForegroundWindow() == top; }, "the window \"" + Text(top) + "\" in front");
}

// Modifiers go down first and come up last, in reverse order: with Alt and Shift that makes six
// events. They are sent in one SendInput call so that no other input falls between them.
void Driver::Press(HWND top, WORD vk, bool alt, bool shift) {
  BringToFront(top);
  std::vector<INPUT> in;
  if (alt) in.push_back(KeyInput(VK_MENU, false));
  if (shift) in.push_back(KeyInput(VK_SHIFT, false));
  in.push_back(KeyInput(vk, false));
  in.push_back(KeyInput(vk, true));
  if (shift) in.push_back(KeyInput(VK_SHIFT, true));
  if (alt) in.push_back(KeyInput(VK_MENU, true));
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Sleep(100);  // a user's pace between keys; what a key does is waited for by its scenario
}

void Driver::Type(HWND top, const std::string& text) {
  BringToFront(top);
  std::vector<INPUT> in;
  for (unsigned char c : text) {
    for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT key{};
      key.type = INPUT_KEYBOARD;
      // KEYEVENTF_UNICODE takes the character itself here, independent of the keyboard layout.
      // Each byte becomes one UTF-16 unit, which suits ASCII text; the unsigned loop variable
      // makes 0xE9 arrive as 0x00E9 and not 0xFFE9.
      key.ki.wScan = c;
      key.ki.dwFlags = KEYEVENTF_UNICODE | up;
      in.push_back(key);
    }
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Sleep(100);  // as Press
}

void Driver::Click(HWND control) {
  // A user waits for a greyed-out window before clicking it: a disabled
  // one drops the click, and a modal box's owner is enabled again only
  // after the box has gone.
  WaitUntil(
      [&] {
        // The root window is asked too, because disabling a window leaves its children's own
        // enabled state unchanged.
        return IsWindowVisible(control) && IsWindowEnabled(control) && IsWindowEnabled(GetAncestor(control, GA_ROOT));
      },
      "the control \"" + Text(control) + "\" to be enabled for a click");
  // Measured only after the wait, as the control may have moved until then.
  RECT r;
  GetWindowRect(control, &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3] = {};
  // Every event carries its own absolute position: Wine may move the cursor
  // back to where the X pointer was between two events.
  const DWORD flags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 3; ++i) {
    in[i].type = INPUT_MOUSE;
    // Absolute mouse positions span 0 to 65535 across the primary screen. On one 1024 pixels wide,
    // x = 0 gives 0, 140 gives 8968 and 1023 gives 65535; multiplying first keeps the integer
    // division from losing the position.
    in[i].mi.dx = x * 65535 / (w - 1);
    in[i].mi.dy = y * 65535 / (h - 1);
    in[i].mi.dwFlags = flags[i] | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  }
  SendInput(3, in, sizeof(INPUT));
  Sleep(100);  // a user's pace between clicks; what a click does is waited for by its scenario
}

// Copies the screen area that the window occupies, so another window lying over it shows up in the
// picture; bring the window to the front first. A window without area gives an empty picture.
Picture Driver::Capture(HWND hwnd, bool client_only) {
  RECT r;
  if (client_only) {
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else {
    GetWindowRect(hwnd, &r);
  }
  Picture picture;
  picture.width = r.right - r.left;
  picture.height = r.bottom - r.top;
  if (picture.width <= 0 || picture.height <= 0) return picture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows have no padding, so the bitmap can be copied below as one run of
  // width * height values.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  // PrintWindow cannot draw another process's window under Wine: the screen can.
  BitBlt(mem, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
  // GDI may still hold drawing calls in its batch; they must be carried out before the bitmap's
  // memory is read directly.
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  picture.pixels.assign(p, p + static_cast<size_t>(picture.width) * picture.height);
  // The top byte carries no colour; clearing it lets pixels be compared as plain 0x00RRGGBB
  // values.
  for (uint32_t& px : picture.pixels) px &= 0xFFFFFF;
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return picture;
}

// Without a screenshot folder nothing is taken or counted. The third shot "welcome" under the
// prefix "demo" becomes demo-03-welcome.png; RunScenario relies on the two digits when it deletes
// earlier shots.
void Driver::Shot(HWND hwnd, const std::string& what) {
  if (options_.shots.empty()) return;
  CreateDirectoryA(options_.shots.c_str(), nullptr);
  char number[8];
  std::snprintf(number, sizeof number, "%02d", ++shot_count_);
  std::string name = shot_prefix_.empty() ? std::string(number) + "-" + what : shot_prefix_ + "-" + number + "-" + what;
  WritePng(Capture(hwnd, false), options_.shots + "\\" + name + ".png");
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened reads as an
// empty string, just like an empty file.
std::string Driver::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A folder of that name does not count.
bool Driver::FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives bare names, without the path and without looking into subfolders. A folder that does not
// exist gives the same empty list as one without files.
std::vector<std::string> Driver::FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

int Driver::RunHost(const std::string& command) { return host_command::Run(command); }
