// What the program says at start when it cannot be an installer.
#pragma once

#include <string>
#include <vector>

namespace ProgramTexts {
// The program file carries no livery, or a damaged one: nothing can be
// installed, so the program stops before it looks at the folder.
inline std::string NoLiveryBox(const std::vector<std::string>& why) {
  std::string text = "This installer holds no valid livery, so it installs nothing and changes no file.\n";
  for (const std::string& line : why) text += line + "\n";
  return text + "Make the installer again from the livery's folder with the livery kit's packer (orx-pack.exe).";
}
}  // namespace ProgramTexts
