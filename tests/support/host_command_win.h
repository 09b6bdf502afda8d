// Runs a program of the host system from inside Wine and waits until it has
// ended. Wine starts a Unix program named by its path, but the handle it
// gives back cannot be waited for; so a shell runs the command and then
// writes its exit status into a file, and that file is the event waited for.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/build_path.h"

namespace host_command {

// Generous: only a hang runs into it, not a loaded two-core machine.
constexpr ULONGLONG kHangLimitMs = 5 * 60 * 1000;

// "/a/b" as Wine's drive Z: (the host's root) names it.
inline std::string OnDriveZ(const std::string& unix_path) { return BuildPath(unix_path).string(); }

// Runs `command` (one shell command line; quote its arguments in single
// quotes) and returns its exit status once it has ended, or -1 when it could
// not be started or did not end within the limit.
inline int Run(const std::string& command) {
  static int counter = 0;
  char status_file[96];
  std::snprintf(status_file, sizeof status_file, "/tmp/orx-host-%lu-%d.status", GetCurrentProcessId(), ++counter);
  const std::string windows_status = OnDriveZ(status_file);
  DeleteFileA(windows_status.c_str());
  // Written to a side name and renamed, so a status file is never seen half written.
  std::string line = "/bin/sh -c \"" + command + "; echo $? > " + status_file + ".part && mv " + status_file +
                     ".part " + status_file + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  const ULONGLONG end = GetTickCount64() + kHangLimitMs;
  while (GetFileAttributesA(windows_status.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() > end) return -1;
    Sleep(20);
  }
  int status = -1;
  if (FILE* f = std::fopen(windows_status.c_str(), "rb")) {
    if (std::fscanf(f, "%d", &status) != 1) status = -1;
    std::fclose(f);
  }
  DeleteFileA(windows_status.c_str());
  return status;
}

}  // namespace host_command
