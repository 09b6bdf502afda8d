#include "walkthrough.h"

#include <cstdio>

#include "driver.h"

namespace {
// What a window is, told by the buttons it holds.
enum class Kind { Question, Welcome, MainWindow, ErrorBox, MessageBox, Unknown };

Kind KindOf(HWND hwnd) {
  if (Driver::Child(hwnd, "&Yes")) return Kind::Question;
  if (Driver::Child(hwnd, "&Next >")) return Kind::Welcome;
  if (Driver::Child(hwnd, "Install")) return Kind::MainWindow;
  if (Driver::ClassOf(hwnd) == "#32770") return Kind::ErrorBox;
  if (Driver::Child(hwnd, "OK")) return Kind::MessageBox;
  return Kind::Unknown;
}

// The status line, where the main window's layout puts it.
std::string StatusOf(HWND main) {
  HWND label = Driver::ControlAt(main, 66, 28);
  return label ? Driver::Text(label) : std::string();
}

// A box's answer given again, where the first went astray.
void AnswerAgain(Driver& driver, HWND box, Kind kind) {
  if (kind == Kind::ErrorBox) return driver.Press(box, VK_RETURN);
  HWND button = Driver::Child(box, kind == Kind::Question ? "&Yes" : "OK");
  if (button) driver.Click(button);  // none when the box has gone meanwhile
}

// A box's answer that has not taken effect after this long was lost on its
// way: under Wine on a loaded machine a synthesised click now and then is.
constexpr ULONGLONG kAnswerAgainMs = 20 * 1000;

// The window waiting for the user: the top-most enabled one (EnumWindows
// goes from the top of the z-order down).
HWND WaitingWindow(const Driver& driver) {
  for (HWND hwnd : driver.Windows()) {
    if (IsWindowEnabled(hwnd)) return hwnd;
  }
  return nullptr;
}
}  // namespace

int Walkthrough(const std::string& program, const std::string& folder, const std::string& shots, std::string& error) {
  DriverOptions options;
  options.program = program;
  options.shots = shots;
  Driver driver(options);
  try {
    driver.StartProgram(program, folder);
    bool install_pressed = false;
    // A bound against a loop that goes round without end; each wait below
    // has its own against a hang.
    const ULONGLONG end = GetTickCount64() + 4ULL * kHangLimitMs;
    while (driver.Running()) {
      Check(GetTickCount64() < end, "the walkthrough did not come to its end");
      HWND top = WaitingWindow(driver);
      if (!top) {
        Sleep(50);
        continue;
      }
      driver.WaitDrawn(top);
      if (!driver.Running() || WaitingWindow(driver) != top) continue;
      const Kind kind = KindOf(top);
      switch (kind) {
        case Kind::Question:
          driver.Shot(top, "overwrite-question");
          driver.Click(Driver::Child(top, "&Yes"));
          break;
        case Kind::Welcome:
          driver.Shot(top, "welcome");
          driver.Click(Driver::Child(top, "&Next >"));
          break;
        case Kind::MainWindow: {
          HWND install = Driver::Child(top, "Install");
          if (!install_pressed && IsWindowEnabled(install)) {
            driver.Shot(top, "main-window");
            install_pressed = true;
            driver.Click(install);
          } else if (!install_pressed) {
            driver.Shot(top, "main-window");
            error = "the target check failed: " + StatusOf(top);
            driver.Click(Driver::Child(top, "Cancel"));
          } else if (StatusOf(top).rfind("Install finished", 0) == 0) {
            driver.Shot(top, "done");
            driver.Click(Driver::Child(top, "Cancel"));
          } else {
            Sleep(50);  // still installing
            continue;
          }
          break;
        }
        case Kind::ErrorBox:
          driver.Shot(top, "error");
          error = "error box: " + Driver::Text(Driver::ChildOfClass(top, "Static", 1));
          driver.Press(top, VK_RETURN);
          break;
        case Kind::MessageBox:
          driver.Shot(top, install_pressed ? "result" : "message");
          driver.Click(Driver::Child(top, "OK"));
          break;
        case Kind::Unknown:
          Sleep(50);
          continue;
      }
      // The answer has taken effect when another window waits, or the main
      // window has moved on.
      const std::string status = kind == Kind::MainWindow ? StatusOf(top) : std::string();
      auto answered = [&] {
        if (!driver.Running() || WaitingWindow(driver) != top) return true;
        return kind == Kind::MainWindow && StatusOf(top) != status;
      };
      // A user whose click on a box did nothing clicks again; a button of
      // the main window, which may start an install, is never pressed twice.
      if (kind == Kind::Question || kind == Kind::ErrorBox || kind == Kind::MessageBox) {
        const ULONGLONG again = GetTickCount64() + kAnswerAgainMs;
        while (!answered() && GetTickCount64() < again) Sleep(30);
        if (!answered()) {
          std::fprintf(stderr, "walkthrough: the window \"%s\" is answered again\n", Driver::Text(top).c_str());
          AnswerAgain(driver, top, kind);
        }
      }
      driver.WaitUntil(answered, "an answer to the window \"" + Driver::Text(top) + "\"");
    }
    const DWORD code = driver.WaitForExit();
    if (code != 0 && error.empty()) error = "the program ended with exit code " + std::to_string(code);
  } catch (const std::exception& e) {
    error = std::string("walkthrough: ") + e.what();
  }
  return error.empty() ? 0 : 1;
}
