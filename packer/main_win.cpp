// orx-pack.exe: the livery kit's packer. It finds the installer without a
// livery and the engine beside its own file, as the kit lays them out.
// One console program for both ways of starting it: from a command window
// or a script it prints as ever; started from Explorer (nothing else on its
// console, no output redirected) it lets the console go and opens its window.
#include <windows.h>

#include <iostream>

#include "packer/pack.h"
#include "packer/pack_window.h"
#include "packer/packer_texts.h"

namespace {

std::filesystem::path OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

// Explorer gives a console program a console of its own; a command window
// or a script shares theirs, or takes the output.
bool StartedFromExplorer() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  for (DWORD handle : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (GetFileType(GetStdHandle(handle)) != FILE_TYPE_CHAR) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A double-click, or what was dropped on the program: a file or several
  // things dropped get their answer in the window too, not in a console
  // that closes at once.
  if (StartedFromExplorer()) {
    // Hidden first: the console goes at once, and takes no activation
    // away from the window when it is gone.
    if (HWND console = GetConsoleWindow()) ShowWindow(console, SW_HIDE);
    FreeConsole();
    const std::filesystem::path kit = OwnFolder();
    return RunPackWindow({kit / "orx-installer.exe", kit / "UNZDLL.DLL"}, {argv + 1, argv + argc});
  }
  if (argc < 2 || argc > 3) {
    std::cerr << packer_texts::Usage << "\n";
    return 2;
  }
  const std::filesystem::path kit = OwnFolder();
  const int code = Pack(argv[1], argc == 3 ? std::filesystem::path(argv[2]) : std::filesystem::current_path(),
                        {kit / "orx-installer.exe", kit / "UNZDLL.DLL"}, std::cout);
  std::cout.flush();
  return code;
}
