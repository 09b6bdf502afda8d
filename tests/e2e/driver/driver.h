// The end-to-end driver: starts the installer in an aircraft folder, finds
// its windows, reads their texts, presses keys and clicks as a user does,
// captures pixels from the screen and waits for the process to end.
#pragma once

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "png.h"

// How long a wait may see nothing happen before it is taken for a hang:
// minutes, since Wine on a loaded two-core machine is slow, and a wait
// ends as soon as its event comes.
constexpr int kHangLimitMs = 3 * 60 * 1000;

// A failed expectation; the scenario stops and reports it.
class ScenarioFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DriverOptions {
  std::string program;   // orx-qal-Install.exe as built
  std::string engine;    // UNZDLL.DLL as built
  std::string archive;   // the texture archive to ship in the data folder
  std::string fixtures;  // tests/e2e/fixtures
  std::string work;      // a folder of this scenario's own; emptied first
  std::string shots;     // where screenshots go
};

// What an aircraft folder holds when a scenario starts.
struct FolderSpec {
  const char* config = "fresh.cfg";  // a fixture copied as Aircraft.cfg; nullptr: none
  bool data_dir = true;              // orx-qal-data with the archive and the engine
  const char* archive = nullptr;     // a fixture as the archive instead of the one given
  const char* program_name = "orx-qal-Install.exe";
};

class Driver {
 public:
  explicit Driver(DriverOptions options);
  ~Driver();

  const DriverOptions& Options() const { return options_; }

  // Makes the aircraft folder (work\aircraft) and returns its path.
  std::string MakeAircraftFolder(const FolderSpec& spec);
  std::string Folder() const { return folder_; }
  std::string PathIn(const std::string& name) const { return folder_ + "\\" + name; }

  // Starts the program from the aircraft folder, with it as current directory.
  void Start(const char* program_name = "orx-qal-Install.exe", WORD show = SW_SHOWNORMAL);
  // Starts a program with a current directory of its own.
  void StartProgram(const std::string& path, const std::string& directory, WORD show = SW_SHOWNORMAL);
  // As Explorer starts a program on a double-click (no arguments) or with a
  // folder dropped on it: a console program gets a console of its own.
  void StartFromExplorer(const std::string& path, const std::string& directory, const std::string& dropped = "");
  // Starts a command line in a console of its own, as a command window does.
  void StartInConsole(const std::string& command, const std::string& directory);
  // Ends the program that a driver started and has not seen end (for the
  // watchdog: a scenario that hangs must not leave the program behind).
  static void EndRunningProgram();
  // The exit code, or fails when the program has not ended in time.
  DWORD WaitForExit(int timeout_ms = kHangLimitMs);
  bool Running() const;

  // The program's top-level windows on the screen (visible, not empty).
  std::vector<HWND> Windows() const;
  // Waits for a window of the program whose caption is `caption`.
  HWND WaitForWindow(const std::string& caption, int timeout_ms = kHangLimitMs);
  // Waits until the window has come up: its thread has reached its message
  // loop and nothing of it waits to be painted.
  void WaitDrawn(HWND top);
  // Waits until `done` holds; fails with `what` after the timeout. While
  // `progress` still changes (a file count that grows), the timeout starts
  // again: slow work is not a hang.
  void WaitUntil(const std::function<bool()>& done, const std::string& what, int timeout_ms = kHangLimitMs,
                 const std::function<size_t()>& progress = nullptr);

  static std::string Text(HWND hwnd);
  // The text as Unicode: the characters the window shows, whatever the
  // code page its program wrote them in.
  static std::wstring WideText(HWND hwnd);
  static std::string ClassOf(HWND hwnd);
  static std::vector<HWND> Descendants(HWND top);
  // The descendant whose text is `text`, or nullptr.
  static HWND Child(HWND top, const std::string& text);
  // The descendant of a window class, the n-th in z-order, or nullptr.
  static HWND ChildOfClass(HWND top, const std::string& window_class, int n = 0);
  // The innermost visible control at a point of the client area of `top`.
  static HWND ControlAt(HWND top, int x, int y);
  // The control that has the keyboard focus in the window's thread.
  static HWND Focus(HWND top);
  // A control's rectangle relative to the client area of `top`.
  static RECT RectIn(HWND top, HWND control);

  // Keys as a user presses them, into the foreground window `top`.
  void Press(HWND top, WORD vk, bool alt = false, bool shift = false);
  // Makes `top` the foreground window and waits until it is.
  void BringToFront(HWND top);
  // Types text into the focused control of the foreground window `top`.
  void Type(HWND top, const std::string& text);
  // A left click in the middle of a control.
  void Click(HWND control);

  // The window's pixels as they are on the screen (frame included unless
  // client_only).
  static Picture Capture(HWND hwnd, bool client_only);
  // Saves the window as <shots>\<scenario>-NN-<what>.png.
  void Shot(HWND hwnd, const std::string& what);
  void SetShotPrefix(const std::string& prefix) { shot_prefix_ = prefix; }

  static std::string ReadFile(const std::string& path);
  static bool FileExists(const std::string& path);
  static std::vector<std::string> FilesIn(const std::string& folder);
  // Runs a shell command of the host system and waits until it has ended;
  // its exit status, or -1 when it could not start or hung.
  static int RunHost(const std::string& command);

 private:
  void Launch(const char* application, std::string command, const std::string& directory, WORD show, DWORD flags);

  DriverOptions options_;
  std::string folder_;
  PROCESS_INFORMATION process_{};
  std::string shot_prefix_;
  int shot_count_ = 0;
};

void Check(bool condition, const std::string& what);
void CheckEqual(const std::string& actual, const std::string& expected, const std::string& what);
// "/a/b" to "Z:\a\b"; Windows paths stay.
std::string WindowsPath(const std::string& path);

// One scenario: a name (also the CTest name) and what it does.
struct Scenario {
  const char* name;
  void (*run)(Driver&);
};
#define E2E(name, function) \
  Scenario { name, function }

// A table of scenarios, registered when its file is linked in.
struct ScenarioTable {
  template <size_t N>
  explicit ScenarioTable(const Scenario (&table)[N]) {
    for (const Scenario& s : table) All().push_back(s);
  }
  static std::vector<Scenario>& All();
};
