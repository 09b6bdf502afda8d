/*
 * Passes dlopen's handle to dlsym unchanged.
 */
#include <dlfcn.h>

#include "bench/engine_library.h"

void* OpenEngineLibrary(const char* path, std::string& error) {
  // RTLD_NOW makes an unresolved symbol fail the load here, not a later call.
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) error = dlerror();
  return library;
}

void* EngineSymbol(void* library, const char* name) { return dlsym(library, name); }
