// The check of the target folder and the choice of the section number.
#pragma once

#include "install/config_access.h"
#include "install/install_state.h"
#include "install/window_side.h"

// Runs once, from the main window's creation. Sets state.OverwriteExisting
// and, on success, state.VariationIndex; on failure reports through ui.
void TargetCheck(WindowSide& ui, const IniFileFactory& open_ini, InstallState& state);
