// The engine as the archive component meets it: the library loaded at run
// time by the component's own loader, its entry points by their plain names.
#pragma once

#include <memory>
#include <string>

#include "archive/engine_library.h"

struct LoadedEngine {
  std::unique_ptr<EngineLibrary> library;  // null when loading failed
  UnzDllExecFn exec = nullptr;
  GetUnzDllVersionFn version = nullptr;
  std::string error;  // why loading failed, when it did
};

// Loads ORX_UNZDLL_PATH once for the whole test program.
const LoadedEngine& Engine();
