// driver.exe run NAME --program EXE --engine DLL --archive ZIP --fixtures DIR --work DIR [--shots DIR]
// driver.exe list
// driver.exe walkthrough --program EXE --dir AIRCRAFT_FOLDER --shots DIR
//
// When ORX_RESULT_FILE is set, the exit code and the messages also go to
// that file: a program inside Wine's own desktop has no console to print to.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "driver.h"
#include "walkthrough.h"

namespace {
std::string messages;

void Say(const std::string& text) {
  if (!std::getenv("ORX_RESULT_FILE")) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  messages += text + "\n";
}

int Finish(int code) {
  if (const char* file = std::getenv("ORX_RESULT_FILE")) {
    if (FILE* f = std::fopen(WindowsPath(file).c_str(), "wb")) {
      std::fprintf(f, "%d\n%s", code, messages.c_str());
      std::fclose(f);
    }
  }
  return code;
}

// A scenario that hangs ends before CTest's own timeout would kill the
// desktop and leave the program behind.
DWORD WINAPI Watchdog(void* seconds) {
  Sleep(static_cast<DWORD>(reinterpret_cast<INT_PTR>(seconds)) * 1000);
  Say("the driver gave up after " + std::to_string(reinterpret_cast<INT_PTR>(seconds)) + " s");
  Driver::EndRunningProgram();
  ExitProcess(static_cast<UINT>(Finish(1)));
}

std::map<std::string, std::string> Flags(int argc, char** argv, int first) {
  std::map<std::string, std::string> flags;
  for (int i = first; i + 1 < argc; i += 2) flags[argv[i]] = WindowsPath(argv[i + 1]);
  return flags;
}

int RunScenario(const std::string& name, std::map<std::string, std::string> flags) {
  for (const Scenario& s : ScenarioTable::All()) {
    if (name != s.name) continue;
    Driver driver(DriverOptions{flags["--program"], flags["--engine"], flags["--archive"], flags["--fixtures"],
                                flags["--work"], flags["--shots"]});
    driver.SetShotPrefix(name);
    // Screenshots of an earlier run of this scenario would mislead.
    WIN32_FIND_DATAA found;
    const std::string shots = flags["--shots"];
    HANDLE find = FindFirstFileA((shots + "\\" + name +
                                  "-?"
                                  "?-*.png")
                                     .c_str(),
                                 &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((shots + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    try {
      s.run(driver);
    } catch (const std::exception& e) {
      Say(name + ": FAILED: " + e.what());
      // What was on the screen when it failed.
      for (HWND hwnd : driver.Windows()) driver.Shot(hwnd, "at-failure");
      return 1;
    }
    Say(name + ": passed");
    return 0;
  }
  Say("no scenario named " + name);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  // Beyond every wait's own limit against a hang: a scenario waits for
  // several windows in turn, each of which may be slow on a loaded machine.
  const INT_PTR limit = 6 * kHangLimitMs / 1000;
  CloseHandle(CreateThread(nullptr, 0, Watchdog, reinterpret_cast<void*>(limit), 0, nullptr));
  if (command == "list") {
    for (const Scenario& s : ScenarioTable::All()) std::printf("%s\n", s.name);
    return Finish(0);
  }
  if (command == "run" && argc > 2) return Finish(RunScenario(argv[2], Flags(argc, argv, 3)));
  if (command == "walkthrough") {
    auto flags = Flags(argc, argv, 2);
    if (flags["--program"].empty() || flags["--dir"].empty()) {
      Say("walkthrough needs --program and --dir");
      return Finish(2);
    }
    std::string error;
    const int code = Walkthrough(flags["--program"], flags["--dir"], flags["--shots"], error);
    if (!error.empty()) Say(error);
    return Finish(code);
  }
  Say("usage: driver.exe run NAME --program EXE --engine DLL --archive ZIP --fixtures DIR --work DIR [--shots DIR]\n"
      "       driver.exe list\n"
      "       driver.exe walkthrough --program EXE --dir AIRCRAFT_FOLDER --shots DIR");
  return Finish(2);
}
