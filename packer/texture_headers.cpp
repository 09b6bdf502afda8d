#include "packer/texture_headers.h"

#include <cstdint>

#include "packer/little_endian.h"

namespace {

using little_endian::Get32;

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = name[name.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string Says(uint64_t header, size_t size) {
  return "its header gives " + std::to_string(header) + " bytes, the file has " + std::to_string(size);
}

// BITMAPFILEHEADER: "BM", then bfSize, the whole file's size.
std::string BmpProblem(std::string_view b) {
  if (b.size() < 26 || b.substr(0, 2) != "BM") return "it does not start with a BMP header";
  const uint32_t size = Get32(b, 2), bits = Get32(b, 10);
  if (size != b.size()) return Says(size, b.size());
  if (bits >= b.size()) return "its pixels would begin at byte " + std::to_string(bits) + ", past its end";
  return "";
}

// DDS_HEADER (Microsoft's "DDS file layout"): magic, a 124-byte header,
// then the main surface and its mipmaps. The size is checked for the
// block-compressed formats and for plain RGB(A), whose sizes the header gives.
std::string DdsProblem(std::string_view b) {
  constexpr size_t kHeader = 4 + 124;
  if (b.size() < kHeader || b.substr(0, 4) != "DDS " || Get32(b, 4) != 124)
    return "it does not start with a DDS header";
  constexpr uint32_t kMipMapCount = 0x20000, kFourCc = 0x4, kRgb = 0x40;
  const uint32_t flags = Get32(b, 8), height = Get32(b, 12), width = Get32(b, 16);
  const uint32_t mips = (flags & kMipMapCount) && Get32(b, 28) > 0 ? Get32(b, 28) : 1;
  const uint32_t pixel_flags = Get32(b, 80), bit_count = Get32(b, 88);
  if (width == 0 || height == 0 || width > 65536 || height > 65536 || mips > 32)
    return "its header gives no usable size";
  uint32_t block = 0;
  if (pixel_flags & kFourCc) {
    const std::string_view code = b.substr(84, 4);
    if (code == "DXT1") block = 8;
    if (code == "DXT3" || code == "DXT5") block = 16;
    if (!block) return "";  // a format whose size this check does not know
  } else if (!(pixel_flags & kRgb) || bit_count == 0 || bit_count % 8 != 0) {
    return "";
  }
  uint64_t total = kHeader;
  uint64_t w = width, h = height;
  for (uint32_t level = 0; level < mips; ++level) {
    total += block ? ((w + 3) / 4) * ((h + 3) / 4) * block : w * h * (bit_count / 8);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return total == b.size() ? "" : Says(total, b.size());
}

}  // namespace

std::string TextureHeaderProblem(std::string_view name, std::string_view bytes) {
  if (EndsWith(name, ".bmp")) return BmpProblem(bytes);
  if (EndsWith(name, ".dds")) return DdsProblem(bytes);
  return "";
}
