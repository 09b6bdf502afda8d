// Drives the real installer through one install per step, as a user would
// press its buttons, and either lets it finish or ends it the hard way
// (TerminateProcess, as a crash or a power cut would) a given time after
// Install was pressed.
//   fault_driver.exe PROGRAM.exe STEP...
//   STEP: run:FOLDER, kill:FOLDER:MILLISECONDS (after Install is pressed),
//         killc:FOLDER:MILLISECONDS (after the copy of Aircraft.cfg that the
//         entry is written into appears, so within the entry writer) or
//         killx:FOLDER:MILLISECONDS (after the texture folder appears, so
//         within the extraction)
// Every step reports its lines ("FOLDER box TEXT", "FOLDER killed MS",
// "FOLDER ended CODE") to $ORX_RESULT_FILE, after the exit code on the first
// line (tools/wine-desktop hands them back), or to the standard output.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/build_path.h"
#include "tests/support/window_probe_win.h"

namespace {

constexpr char kWelcomeCaption[] = "Welcome to the Orvex Brisko install program";
constexpr char kMainCaption[] = "orx-qal-Install v1.0";
// Only a hang runs into it: one install under Wine on a loaded two-core
// machine takes seconds, not minutes.
constexpr DWORD kStepTimeoutMs = 5 * 60 * 1000;

std::string report;

void Say(const std::string& line) { report += line + "\n"; }

using window_probe::Children;
using window_probe::ChildWithText;
using window_probe::ClassOf;
using window_probe::Text;
using window_probe::TopWindows;

// A message box, a confirmation or the error box: the toolkit's dialogs or
// the system's. The application's own task-bar window is none of them.
bool IsBox(HWND top) {
  const std::string window_class = ClassOf(top);
  return !window_class.empty() && window_class != "OrxApplication";
}

// The error box is the system's message box: an install that fails shows it
// once the Install handler has left, so nothing follows it.
bool IsErrorBox(HWND top) { return ClassOf(top) == "#32770"; }

// A click as the button itself takes it, posted so that the driver never
// waits on the handler it starts.
void Press(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

double Milliseconds(const LARGE_INTEGER& from) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Exists(const std::string& folder, const char* pattern) {
  WIN32_FIND_DATAA found;
  const HANDLE seen = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (seen == INVALID_HANDLE_VALUE) return false;
  FindClose(seen);
  return true;
}

// One install in FOLDER; kill_ms < 0 lets it run to its end. The kill's
// clock starts when Install is pressed or, with kill_after, once a file of
// that pattern appears in FOLDER. A file that lives only briefly may slip
// between two looks: once one of the pattern `gone_by` is there, its moment
// has passed and the clock starts then, so the step never waits for a file
// that will not come.
bool Step(const std::string& program, const std::string& folder, int kill_ms, const char* kill_after = nullptr,
          const char* gone_by = nullptr) {
  std::string command = "\"" + program + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    Say(folder + " cannot-start " + std::to_string(GetLastError()));
    return false;
  }
  const ULONGLONG deadline = GetTickCount64() + kStepTimeoutMs;
  std::set<HWND> answered;
  bool install_pressed = false, done = false, cancel_pressed = false;
  LARGE_INTEGER pressed_at = {};
  while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    if (GetTickCount64() > deadline) {
      Say(folder + " timed-out");
      TerminateProcess(process.hProcess, 1);
      break;
    }
    if (install_pressed && kill_ms >= 0) {
      if (kill_after) {
        if (!Exists(folder, kill_after)) {
          if (!gone_by || !Exists(folder, gone_by)) continue;
          Say(folder + " missed " + kill_after);
        }
        QueryPerformanceCounter(&pressed_at);
        kill_after = nullptr;
      }
      while (Milliseconds(pressed_at) < kill_ms) {
      }
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      Say(folder + " killed " + std::to_string(kill_ms));
      break;
    }
    for (HWND top : TopWindows(process.dwProcessId)) {
      const std::string caption = Text(top);
      if (caption == kWelcomeCaption) {
        if (HWND next = ChildWithText(top, "&Next >"); next && answered.insert(top).second) Press(next);
      } else if (caption == kMainCaption) {
        HWND install = ChildWithText(top, "Install");
        if (!install_pressed && install && IsWindowEnabled(install)) {
          QueryPerformanceCounter(&pressed_at);
          Press(install);
          install_pressed = true;
        } else if (!install_pressed && install && !IsWindowEnabled(install) && !cancel_pressed) {
          done = true;  // the target check failed: nothing to install
        }
        if (done && !cancel_pressed) {
          if (HWND cancel = ChildWithText(top, "Cancel")) Press(cancel);
          cancel_pressed = true;
        }
      } else if (IsBox(top) && answered.insert(top).second) {
        // A box: its texts, then OK, or Yes to the overwrite question.
        std::string text;
        HWND answer = nullptr;
        for (HWND child : Children(top)) {
          const std::string t = Text(child);
          if (t == "OK" || t == "&Yes")
            answer = child;
          else if (!t.empty() && t != "&No" && t != "Cancel")
            text += (text.empty() ? "" : " | ") + t;
        }
        Say(folder + " box " + text);
        // The install is over with its result box or with the error box.
        if (text.rfind("Install finished", 0) == 0 || (install_pressed && IsErrorBox(top))) done = true;
        if (answer)
          Press(answer);
        else
          PostMessageA(top, WM_COMMAND, IDOK, 0);  // the system's message box
      }
    }
    Sleep(kill_ms >= 0 ? 1 : 20);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (kill_ms < 0) Say(folder + " ended " + std::to_string(code));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

int Finish(int code) {
  if (const char* file = std::getenv("ORX_RESULT_FILE")) {
    // A Unix path from the script that started Wine.
    std::string path = file;
    if (!path.empty() && path[0] == '/') path = BuildPath(path).string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "%d\n%s", code, report.c_str());
      std::fclose(f);
    }
  } else {
    std::fputs(report.c_str(), stdout);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    Say("usage: fault_driver PROGRAM.exe run:FOLDER|kill:FOLDER:MS|killc:FOLDER:MS|killx:FOLDER:MS...");
    return Finish(2);
  }
  const std::string program = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    if (step.rfind("run:", 0) == 0) {
      Step(program, step.substr(4), -1);
    } else if (step.rfind("kill:", 0) == 0 || step.rfind("killc:", 0) == 0 || step.rfind("killx:", 0) == 0) {
      const size_t start = step.find(':') + 1, cut = step.rfind(':');
      const char* after = step[4] == 'c' ? "~cfg*.tmp" : step[4] == 'x' ? "texture.1" : nullptr;
      // The texture folder is made once the entry writer, and its copy, are done.
      const char* gone_by = step[4] == 'c' ? "texture.1" : nullptr;
      Step(program, step.substr(start, cut - start), std::atoi(step.c_str() + cut + 1), after, gone_by);
    } else {
      Say("unknown step " + step);
      return Finish(2);
    }
  }
  return Finish(0);
}
