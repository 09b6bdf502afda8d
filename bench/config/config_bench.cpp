// Times the target check and the entry writer on an Aircraft.cfg with
// many variations, through one backend, the way the installer runs them:
// the check scans to the first free number, the writer adds 16 keys.
//   usage: config_bench portable|profile COUNT... [-r REPEATS]
// Prints two lines per count, the median times in milliseconds: on files
// written just before (fresh, as right after an editor saved them) and on
// files left alone for a few seconds first (settled, as a user's file is
// when the installer starts).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/config/aircraft_cfg.h"
#include "install/config_access.h"
#ifdef _WIN32
#include "install/config_access_win.h"
#endif
#include "install/entry_writer.h"
#include "install/target_check.h"
#include "tests/support/recording_window_side.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: config_bench portable|profile COUNT... [-r REPEATS]\n");
    return 2;
  }
  const std::string backend = argv[1];
  IniFileFactory open = OpenPortableIniFile;
#ifdef _WIN32
  if (backend == "profile") open = OpenProfileIniFile;
#endif
  if (backend != "portable" && backend != "profile") return 2;
#ifndef _WIN32
  if (backend == "profile") {
    std::fprintf(stderr, "the profile functions exist only in the Windows build\n");
    return 2;
  }
#endif
  std::vector<int> counts;
  int repeats = 7;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
      repeats = std::atoi(argv[++i]);
    else
      counts.push_back(std::atoi(argv[i]));
  }

  const fs::path home = fs::current_path();
  const fs::path work = fs::temp_directory_path() / "orx-config-bench";
  std::printf("%-9s %-8s %6s %9s %10s %10s %10s\n", "backend", "file", "count", "bytes", "check ms", "write ms",
              "total ms");
  for (int count : counts) {
    const std::string cfg = AircraftCfg(count);
    for (const bool settled : {false, true}) {
      // One aircraft folder per run. Settled files are all made before the
      // first run and left alone; a fresh one just before its own run,
      // since the others settle while the first runs.
      fs::current_path(home);  // Windows removes no folder that is some process's current one
      fs::remove_all(work);
      auto make = [&](int r) {
        const fs::path folder = work / std::to_string(r);
        fs::create_directories(folder / "orx-qal-data");
        std::ofstream(folder / "Aircraft.cfg", std::ios::binary) << cfg;
      };
      if (settled) {
        for (int r = 0; r < repeats; ++r) make(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
      }
      std::vector<double> check, write, total;
      for (int r = 0; r < repeats; ++r) {
        if (!settled) make(r);
        fs::current_path(work / std::to_string(r));
        RecordingWindowSide ui;
        InstallState state;
        const auto t0 = Clock::now();
        TargetCheck(ui, open, state);
        const auto t1 = Clock::now();
        WriteVariationEntry(ui, open, state);
        const auto t2 = Clock::now();
        if (state.VariationIndex != count + 1 || !ui.Only("message: ").empty()) {
          std::fprintf(stderr, "unexpected outcome: index %d\n", state.VariationIndex);
          return 1;
        }
        check.push_back(Ms(t1 - t0));
        write.push_back(Ms(t2 - t1));
        total.push_back(Ms(t2 - t0));
      }
      std::printf("%-9s %-8s %6d %9zu %10.2f %10.2f %10.2f\n", backend.c_str(), settled ? "settled" : "fresh", count,
                  cfg.size(), Median(check), Median(write), Median(total));
      std::fflush(stdout);
    }
  }
  fs::current_path(home);
  fs::remove_all(work);
  return 0;
}
