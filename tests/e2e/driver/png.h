// Writes 24-bit pictures as PNG files (zlib does the compression).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& path);
