// A path that the build wrote down in POSIX form (a source file, a fixture,
// a built library), as this test program sees it: under Wine the POSIX root
// is drive Z:.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path BuildPath(const std::string& posix_path) {
#ifdef _WIN32
  return std::filesystem::path("Z:" + posix_path).make_preferred();
#else
  return std::filesystem::path(posix_path);
#endif
}
