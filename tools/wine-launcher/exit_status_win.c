/* Runs one Windows program and writes its exit code, as Windows reports it,
 * into the file named by ORX_EXIT_STATUS_FILE before it ends itself. Wine's
 * own process may crash on its way out after the program has ended (exit
 * status 139 with the program's whole output written): the code in the file
 * is what the program returned, and no file means its end was never seen.
 *   usage: exit-status PROGRAM.exe [ARGS...]   (the rest of the command line as given) */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

/* What follows the first argument, as Windows splits a command line. */
static const wchar_t *RestOf(const wchar_t *line) {
  int quoted = 0;
  for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
    if (*line == L'"') quoted = !quoted;
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

int wmain(void) {
  const wchar_t *status_file = _wgetenv(L"ORX_EXIT_STATUS_FILE");
  wchar_t *command = _wcsdup(RestOf(GetCommandLineW()));
  if (!status_file || !command || !*command) {
    fputs("exit-status: no program given, or ORX_EXIT_STATUS_FILE unset\n", stderr);
    return 2;
  }
  STARTUPINFOW startup = {0};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fwprintf(stderr, L"exit-status: cannot start %ls (error %lu)\n", command, GetLastError());
    return 2;
  }
  DWORD code = 1;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code)) {
    fputs("exit-status: the program's end could not be waited for\n", stderr);
    return 2;
  }
  /* Written to a side name and renamed, so the file is never seen half written. */
  wchar_t part[MAX_PATH + 8];
  _snwprintf(part, MAX_PATH + 8, L"%ls.part", status_file);
  part[MAX_PATH + 7] = 0;
  FILE *f = _wfopen(part, L"wb");
  if (!f || fprintf(f, "%lu\n", (unsigned long)code) < 0 || fclose(f) != 0 ||
      !MoveFileExW(part, status_file, MOVEFILE_REPLACE_EXISTING)) {
    fputs("exit-status: cannot write the exit code\n", stderr);
    return 2;
  }
  return (int)code;
}
