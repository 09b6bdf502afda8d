// What the program says at start when it cannot be an installer.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace program_texts {

// A damaged description can hold a fault on every line, and a line as long
// as the file: the box lists a few, each cut short, so it fits the screen.
inline constexpr size_t kListedFaults = 10;
inline constexpr size_t kLongestFault = 180;

inline std::string Shortened(const std::string& line) {
  return line.size() <= kLongestFault ? line : line.substr(0, kLongestFault - 3) + "...";
}

// The program file carries no livery, or a damaged one: nothing can be
// installed, so the program stops before it looks at the folder.
inline std::string NoLiveryBox(const std::vector<std::string>& why) {
  std::string text = "This installer holds no valid livery, so it installs nothing and changes no file.\n";
  const size_t listed = std::min(why.size(), kListedFaults);
  for (size_t i = 0; i < listed; ++i) text += Shortened(why[i]) + "\n";
  if (const size_t rest = why.size() - listed; rest > 0)
    text += "and " + std::to_string(rest) + (rest == 1 ? " more problem\n" : " more problems\n");
  return text + "Make the installer again from the livery's folder with the livery kit's packer (orx-pack.exe).";
}

}  // namespace program_texts
