// Times the installer's start as the user sees it: from the start of its
// process to its first visible window, in an aircraft folder whose
// Aircraft.cfg holds COUNT variation sections (none of them this livery's,
// so no question comes up). Windows only; run under Wine by bench/run-startup.
//   usage: startup_bench PROGRAM.exe WORK_FOLDER COUNT... [-r REPEATS]
// Prints one line per count: the file's size and the median, lowest and
// highest time in milliseconds.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/config/aircraft_cfg.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Only bounds a hang: a start under Wine on a loaded machine takes seconds.
constexpr auto kHangLimit = std::chrono::minutes(2);

struct Search {
  DWORD process;
  bool found;
};

BOOL CALLBACK FindShown(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == search->process && IsWindowVisible(hwnd) && GetWindowTextLengthA(hwnd) > 0) {
    RECT client{};
    GetClientRect(hwnd, &client);
    // The application's own window, which carries the task-bar entry, has no size.
    if (client.right > client.left && client.bottom > client.top) {
      search->found = true;
      return FALSE;
    }
  }
  return TRUE;
}

// Milliseconds from the process's start to its first visible window with a
// caption and a size; negative when it did not start or showed none in time,
// and then `why` says what happened.
double TimeToFirstWindow(const std::string& program, const fs::path& folder, std::string& why) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string command = "\"" + program + "\"";
  const auto start = Clock::now();
  if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.string().c_str(),
                      &si, &pi)) {
    why = "it did not start (error " + std::to_string(GetLastError()) + ")";
    return -1;
  }
  Search search{pi.dwProcessId, false};
  double ms = -1;
  while (Clock::now() - start < kHangLimit) {
    EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      char text[96];
      std::snprintf(text, sizeof text, "it ended with code 0x%lx after %.0f ms", static_cast<unsigned long>(code),
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      why = text;
      break;
    }
  }
  if (ms < 0 && why.empty()) why = "it showed none in " + std::to_string(kHangLimit.count()) + " minutes";
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_bench PROGRAM.exe WORK_FOLDER COUNT... [-r REPEATS]\n");
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const fs::path work = fs::absolute(argv[2]);
  std::vector<int> counts;
  int repeats = 7;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else
      counts.push_back(std::atoi(argv[i]));
  }
  // Every file is made first and left alone for a few seconds, as a user's
  // file is when the installer starts.
  auto folder = [&](int count) { return work / std::to_string(count); };
  for (int count : counts) {
    fs::remove_all(folder(count));
    fs::create_directories(folder(count) / "orx-qal-data");
    std::ofstream(folder(count) / "Aircraft.cfg", std::ios::binary) << AircraftCfg(count);
  }
  Sleep(3500);
  // The counts take turns, so that a load that comes and goes meets all alike.
  std::string why;
  for (int count : counts) TimeToFirstWindow(program, folder(count), why);  // warms the file cache
  std::vector<std::vector<double>> times(counts.size());
  for (int r = 0; r < repeats; ++r) {
    for (size_t c = 0; c < counts.size(); ++c) {
      why.clear();
      const double ms = TimeToFirstWindow(program, folder(counts[c]), why);
      if (ms < 0) {
        std::fprintf(stderr, "startup_bench: no window from %s in %s: %s\n", program.c_str(),
                     folder(counts[c]).string().c_str(), why.c_str());
        return 1;
      }
      times[c].push_back(ms);
    }
  }
  std::printf("%8s %9s %10s %10s %10s\n", "sections", "bytes", "median ms", "min ms", "max ms");
  for (size_t c = 0; c < counts.size(); ++c) {
    std::vector<double>& t = times[c];
    std::sort(t.begin(), t.end());
    std::printf("%8d %9ju %10.1f %10.1f %10.1f\n", counts[c],
                static_cast<uintmax_t>(fs::file_size(folder(counts[c]) / "Aircraft.cfg")), t[t.size() / 2], t.front(),
                t.back());
    fs::remove_all(folder(counts[c]));
  }
  return 0;
}
