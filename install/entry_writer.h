// The first half of Install: the section fltsim.N, key by key.
#pragma once

#include "install/config_access.h"
#include "install/install_state.h"
#include "install/window_side.h"

// Forms state.TextureDir and writes the 16 keys; they reach the file
// together, at the release. A refused write leaves as EIniFileException
// after the access has been released, the keys before it in the file.
void WriteVariationEntry(WindowSide& ui, const IniFileFactory& open_ini, InstallState& state);
