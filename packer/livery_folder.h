// The author's livery folder, read and checked: livery.cfg, an optional
// welcome.txt, emblem.bmp and icon.ico, and the folder texture with the files that go into texture.N.
// Every problem is found in one pass, so the author mends them all at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "install/livery_values.h"
#include "packer/zip_writer.h"

struct LiveryFolder {
  std::string description;          // livery.cfg as the author wrote it
  LiveryValues values;              // read from it
  std::string welcome;              // welcome.txt, or empty for the template
  std::string emblem, icon;         // emblem.bmp, icon.ico, or empty for the kit's
  std::vector<ZipEntry> textures;   // sorted by name
  std::vector<std::string> notes;   // files left out
  std::vector<std::string> errors;  // nothing may be made while any is here
};

LiveryFolder ReadLiveryFolder(const std::filesystem::path& folder);
