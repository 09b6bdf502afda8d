// The aircraft's main folder of one test: a scratch folder that is the
// current directory while it lives, as it is for the installer, with helpers
// to lay out the data folder and to look at the files left behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/build_path.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

using test_support::ReadBytes;
using test_support::WriteBytes;

class AircraftFolder {
 public:
  const fs::path& Root() const { return scratch_.path(); }
  // A name as the installer writes it (".\\texture.1") or with slashes.
  fs::path operator/(std::string relative) const {
    for (char& ch : relative)
      if (ch == '\\') ch = '/';
    return (Root() / relative).lexically_normal();
  }

  // The data folder as the user receives it; an empty source leaves that file out.
  void DataFolder(const fs::path& archive, const fs::path& engine) const {
    fs::create_directories(Root() / "orx-qal-data");
    if (!archive.empty()) fs::copy_file(archive, Root() / "orx-qal-data" / "orx-qal_files.zip");
    if (!engine.empty()) fs::copy_file(engine, Root() / "orx-qal-data" / "UNZDLL.DLL");
  }

  // Every file below a folder of this one, by its name relative to that folder
  // ('/' separated), with its content.
  std::map<std::string, std::string> Files(const std::string& folder = ".") const {
    std::map<std::string, std::string> files;
    const fs::path base = *this / folder;
    if (!fs::is_directory(base)) return files;
    for (const auto& e : fs::recursive_directory_iterator(base))
      if (e.is_regular_file()) files[fs::relative(e.path(), base).generic_string()] = ReadBytes(e.path());
    return files;
  }

 private:
  test_support::ScratchFolder scratch_;
};
