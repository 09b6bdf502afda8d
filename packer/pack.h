// One pack: the author's folder checked, then the package laid out in the
// output folder: NAME-Install.exe, NAME-data\ (the texture archive and the
// engine), the same as NAME-Install-VERSION.zip, and NAME-try\, an aircraft
// folder to try the package in.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

// The kit's files that go into every package.
struct KitFiles {
  std::filesystem::path installer;  // the installer without a livery
  std::filesystem::path engine;     // UNZDLL.DLL
};

// Where a pack goes: the output folder and the package's name.
struct PackPlace {
  std::filesystem::path folder;
  std::string name;
};

// Says what it does on `report`; returns the process's exit code: 0 when
// the package is made, 1 when the folder has problems (nothing is made),
// 2 when the kit or the output folder fails. An empty `out` is NAME-package
// beside the livery folder; `place` is set once the name is known.
int Pack(const std::filesystem::path& livery, const std::filesystem::path& out, const KitFiles& kit,
         std::ostream& report, PackPlace* place = nullptr);
