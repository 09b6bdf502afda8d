/*
 * Loads the engine with LoadLibraryA on the first call and keeps the module loaded, so the entry
 * points stay valid; a failed load leaves the system's error number in error.
 */
#include <windows.h>

#include "tests/engine/engine_library.h"

const EngineLibrary& Engine() {
  static const EngineLibrary library = [] {
    EngineLibrary lib;
    HMODULE module = LoadLibraryA(ORX_UNZDLL_PATH);
    if (!module) {
      lib.error = "LoadLibrary failed with error " + std::to_string(GetLastError());
      return lib;
    }
    lib.exec = reinterpret_cast<UnzDllExecFn>(reinterpret_cast<void*>(GetProcAddress(module, "UnzDllExec")));
    lib.version = reinterpret_cast<GetUnzDllVersionFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetUnzDllVersion")));
    return lib;
  }();
  return library;
}
