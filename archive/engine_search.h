// Where the archive component finds the extraction engine: the data folder
// first, then the folders the platform falls back to; each by its full
// path, so the current directory and PATH, where anyone may have put a
// library, are never searched.
#pragma once

#include <string>
#include <vector>

inline constexpr char kEngineFile[] = "UNZDLL.DLL";

struct EngineSearch {
  std::string file;                   // the engine found; empty when no folder holds one
  std::vector<std::string> searched;  // every folder looked in, in order
};

// data_folder is skipped when empty; a folder under the engine's name is no engine.
EngineSearch FindEngine(const std::string& data_folder, const std::vector<std::string>& fallbacks);
