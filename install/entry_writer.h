// The first half of Install: the section fltsim.N, key by key.
#pragma once

#include "install/config_access.h"
#include "install/install_state.h"
#include "install/window_side.h"

// Forms state.TextureDir and writes the 16 keys. A refused write leaves as
// EIniFileException after the access has been released.
void WriteVariationEntry(WindowSide& ui, const IniFileFactory& open_ini, InstallState& state);
