// The second half of an install as the main window runs it once the target
// check has chosen fltsim.1: the textures into .\texture.1 of the current
// folder, through the real archive component.
#pragma once

#include "archive/zip_master.h"
#include "install/extraction_step.h"
#include "install/install_state.h"
#include "tests/support/recording_window_side.h"

namespace test_support {

// overwrite: the user's answer to the overwrite question, 1 for Yes. The
// window side is the archive component's host too, as the main window is.
inline void InstallTextures(RecordingWindowSide& ui, int overwrite = 0) {
  InstallState state;
  state.VariationIndex = 1;
  state.OverwriteExisting = overwrite;
  state.TextureDir = ".\\texture.1";
  TZipMaster zip(ui);
  ExtractTextures(ui, zip, state);
}

}  // namespace test_support
