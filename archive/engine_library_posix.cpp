/*
 * Opens the engine with dlopen and ties the handle to an EngineLibrary, whose destructor closes
 * it.
 */
#include <dlfcn.h>

#include "archive/engine_library.h"

std::unique_ptr<EngineLibrary> EngineLibrary::Load(const std::string& path, std::string* why) {
  // dlopen searches the library path for a name without a slash.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of an
  // extraction.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (why) *why = dlerror();
    return nullptr;
  }
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(handle));
}

EngineLibrary::~EngineLibrary() { dlclose(handle_); }

void* EngineLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }
