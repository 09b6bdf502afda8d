// The engine as the archive component meets it: a library loaded at run
// time, its two entry points looked up by their plain names.
#pragma once

#include <string>

#include "engine/unzdll.h"

struct EngineLibrary {
  UnzDllExecFn exec = nullptr;
  GetUnzDllVersionFn version = nullptr;
  std::string error;  // why loading failed, when it did
};

// Loads ORX_UNZDLL_PATH once for the whole test program.
const EngineLibrary& Engine();
