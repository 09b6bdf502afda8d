// Loads the engine library at run time, as the archive component does:
// dlopen natively, LoadLibrary on Windows.
#pragma once

#include <string>

// Null when the library cannot be loaded; error says why.
void* OpenEngineLibrary(const char* path, std::string& error);
void* EngineSymbol(void* library, const char* name);
