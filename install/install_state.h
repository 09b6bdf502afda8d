// The program-wide values that the target check sets and the install reads.
#pragma once

#include <cstdint>
#include <string>

struct InstallState {
  int32_t VariationIndex = 0;  // N of the section fltsim.N that Install writes; 0 until the check succeeds
  int OverwriteExisting = 0;   // 1 only when the user agreed to overwrite an earlier install
  std::string TextureDir;      // TexturePrefix + VariationIndex, formed when Install starts
};
