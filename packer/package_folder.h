// The output folder is the package's own: a pack is written into a new
// folder beside it and put in place only once it is complete, so a refused
// or failed pack leaves the output folder as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "install/livery_values.h"

struct PackageFile {
  std::string path;  // below the output folder, with '/' between folders
  std::string bytes;
};

struct Placed {
  std::vector<std::string> replaced;  // entries of an earlier pack, now gone
  std::vector<std::string> others;    // entries of the folder left as they are
};

// Writes `files` beside `out`, then puts each top entry of them (a file or
// a folder) into `out` in the place of one of the same name. On a failure
// (std::exception) `out` is as it was, and made only if the pack went in.
Placed PlacePackage(const std::filesystem::path& out, const std::vector<PackageFile>& files);

// The folder a pack goes to when none is given: NAME-package beside the
// livery folder.
std::filesystem::path DefaultOutFolder(const std::filesystem::path& livery, const std::string& name);

// The Aircraft.cfg of the try folder: a made-up aircraft of the livery's
// kind, so the installer started there shows what the user sees.
std::string TryAircraftConfig(const LiveryValues& values);
