/*
 * Loads the engine with dlopen on the first call and keeps it open for later ones; a failed load
 * leaves dlerror's text in error.
 */
#include <dlfcn.h>

#include "tests/engine/engine_library.h"

const EngineLibrary& Engine() {
  static const EngineLibrary library = [] {
    EngineLibrary lib;
    void* handle = dlopen(ORX_UNZDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      lib.error = dlerror();
      return lib;
    }
    lib.exec = reinterpret_cast<UnzDllExecFn>(dlsym(handle, "UnzDllExec"));
    lib.version = reinterpret_cast<GetUnzDllVersionFn>(dlsym(handle, "GetUnzDllVersion"));
    return lib;
  }();
  return library;
}
