// A ZIP archive whose bytes depend only on the files it holds (PKWARE
// application note, 4.3): entries in the order given, one fixed time stamp,
// MS-DOS attributes, no extra fields. The layout is that of Python's zipfile
// for the same entries, so the package of the build and the kit's agree.
#pragma once

#include <string>
#include <vector>

struct ZipEntry {
  std::string name;  // '/'-separated; a folder ends in '/'
  std::string data;  // empty for a folder
};

// Deflated, except folders and already compressed formats
// (JPEG, PNG, ZIP), which are stored.
std::string WriteZip(const std::vector<ZipEntry>& entries);

// The entries of a package sorted by name, with an entry for every folder
// that holds one, as archivers on Windows write them.
std::vector<ZipEntry> SortedWithFolders(std::vector<ZipEntry> files);
