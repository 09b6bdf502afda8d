// The packer's window, for the author who starts orx-pack.exe from
// Explorer: the livery folder, the output folder, Pack, the problems and
// notes the command line prints, and the result.
#pragma once

#include <filesystem>
#include <vector>

#include "packer/pack.h"

// Runs the window until it is closed; a livery folder dropped on the
// program it packs at once. Returns the exit code of the last pack (0 when
// none ran).
int RunPackWindow(const KitFiles& kit, const std::vector<std::filesystem::path>& dropped);
