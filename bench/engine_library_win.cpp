/*
 * Carries the HMODULE as void* and casts it back for GetProcAddress.
 */
#include <windows.h>

#include "bench/engine_library.h"

void* OpenEngineLibrary(const char* path, std::string& error) {
  HMODULE library = LoadLibraryA(path);
  // A successful load leaves error as it was.
  if (!library) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* EngineSymbol(void* library, const char* name) {
  // Null when the library exports no such name.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
