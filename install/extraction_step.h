// The second half of Install: the texture folder and the archive extraction.
#pragma once

#include "archive/zip_master.h"
#include "install/install_state.h"
#include "install/window_side.h"

void ExtractTextures(WindowSide& ui, TZipMaster& zip, const InstallState& state);
