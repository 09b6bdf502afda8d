#pragma once
// Outside Windows: the product spells its paths with Windows separators
// (".\\texture.3"); the system wants '/'.

#include <algorithm>
#include <string>

namespace common {

inline std::string NativePath(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace common
