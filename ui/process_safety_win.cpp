#include "ui/process_safety.h"

#include <windows.h>

void RestrictLibrarySearch() {
  // Takes the current directory out of the legacy search order.
  SetDllDirectoryW(L"");
  // Windows 7 has this only with its loader update (KB2533623), so it is
  // looked up rather than imported; without it the line above still holds.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}
