/*
 * Checks the raw bytes of a BMP and of an ICO by their headers, without decoding a pixel. Both
 * checks return the text of the first problem met, or an empty string. The icon check walks the
 * directory and hands the bytes of each image to one helper, which takes a PNG or an uncompressed
 * bitmap and gives back its real size, to be compared with the one listed. No state is kept
 * between calls.
 */
#include "packer/livery_pictures.h"

#include <cstdint>
#include <set>
#include <utility>

#include "packer/little_endian.h"
#include "packer/packer_texts.h"

namespace texts = packer_texts;

namespace {

using little_endian::Get16;
using little_endian::Get32;

// PNG puts the highest byte first, unlike BMP and ICO. Without the cast to unsigned char, a byte
// of 0x80 or more could be negative and spread its sign over the higher bits. The caller makes
// sure that at + 3 is inside the view.
uint32_t Be32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

bool KnownBitCount(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// The bytes of one row of pixels, padded to 32 bits.
uint64_t Stride(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n";

// The width and height of one image of an icon, or {0, 0} with `why` set.
std::pair<uint32_t, uint32_t> IconImage(std::string_view image, std::string& why) {
  if (image.substr(0, kPng.size()) == kPng) {
    // The first chunk is IHDR: its length, its type, the width and the height.
    if (image.size() < 24 || image.substr(12, 4) != "IHDR") {
      why = "an image begins as a PNG but has no PNG header";
      return {0, 0};
    }
    return {Be32(image, 16), Be32(image, 20)};
  }
  if (image.size() < 40 || Get32(image, 0) != 40) {
    why = "an image is neither a bitmap nor a PNG";
    return {0, 0};
  }
  // The height in an icon's bitmap header counts the colour rows and the mask rows together: a 32
  // x 32 image says 64.
  const uint32_t width = Get32(image, 4), height = Get32(image, 8) / 2, bits = Get16(image, 14);
  if (!KnownBitCount(bits) || Get32(image, 16) != 0) {
    why = "an image is a compressed bitmap or one of " + std::to_string(bits) + " bits a pixel";
    return {0, 0};
  }
  // A colour count of 0 means the full palette. At 32 x 32 and 4 bits that is 16 * 4 = 64 bytes,
  // and the need is 40 + 64 + (16 + 4) * 32 = 744.
  const uint64_t palette = bits <= 8 ? (Get32(image, 32) ? Get32(image, 32) : 1u << bits) * 4 : 0;
  // The colours, then the AND mask of one bit a pixel.
  const uint64_t need = 40 + palette + (Stride(width, bits) + Stride(width, 1)) * height;
  if (width == 0 || height == 0 || width > 256 || height > 256 || image.size() < need) {
    why = "an image is cut short";
    return {0, 0};
  }
  return {width, height};
}

}  // namespace

std::string EmblemProblem(std::string_view b) {
  // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER or a later one.
  if (b.size() < 14 + 40 || b.substr(0, 2) != "BM") return texts::EmblemNotBmp();
  const uint32_t header = Get32(b, 14);
  if (header != 40 && header != 108 && header != 124) return texts::EmblemNotBmp();
  const int32_t width = static_cast<int32_t>(Get32(b, 18)), height = static_cast<int32_t>(Get32(b, 22));
  const uint32_t bits = Get16(b, 28), compression = Get32(b, 30), offset = Get32(b, 10);
  // A negative height means rows stored from the top down. It is widened before the sign changes,
  // as the lowest 32-bit value has no positive twin.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width != kEmblemWidth || rows != kEmblemHeight) return texts::EmblemSize(width, rows);
  if (!KnownBitCount(bits) || compression != 0) return texts::EmblemFormat(bits, compression);
  // At 24 bits a row of 103 pixels takes 312 bytes, so with an offset of 54 the need is 54 + 312 *
  // 84 = 26262.
  const uint64_t need = static_cast<uint64_t>(offset) + Stride(width, bits) * rows;
  if (offset < 14 + header || need > b.size()) return texts::EmblemCutShort(need, b.size());
  return "";
}

std::string IconProblem(std::string_view b) {
  // ICONDIR: reserved 0, type 1, the count; an ICONDIRENTRY of 16 bytes each.
  if (b.size() < 6 || Get16(b, 0) != 0 || Get16(b, 2) != 1 || Get16(b, 4) == 0 || b.size() < 6 + 16u * Get16(b, 4))
    return texts::IconNotIco();
  // A set, since an icon may hold the same size at several colour depths.
  std::set<std::pair<uint32_t, uint32_t>> sizes;
  for (uint32_t i = 0; i < Get16(b, 4); ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t length = Get32(b, entry + 8), offset = Get32(b, entry + 12);
    // Subtracting avoids the sum offset + length, which could wrap around in 32 bits and look
    // small.
    if (offset > b.size() || length > b.size() - offset) return texts::IconDamaged("an image lies past its end");
    std::string why;
    const auto size = IconImage(b.substr(offset, length), why);
    if (!why.empty()) return texts::IconDamaged(why);
    // The directory's 0 stands for 256.
    const uint32_t listed_width = b[entry] ? static_cast<unsigned char>(b[entry]) : 256;
    const uint32_t listed_height = b[entry + 1] ? static_cast<unsigned char>(b[entry + 1]) : 256;
    if (size != std::pair(listed_width, listed_height))
      return texts::IconDamaged("an image is not of the size its directory gives");
    sizes.insert(size);
  }
  std::string missing;
  for (uint32_t side : {16u, 32u})
    if (!sizes.count({side, side}))
      missing += (missing.empty() ? "" : " and ") + std::to_string(side) + " x " + std::to_string(side);
  return missing.empty() ? "" : texts::IconSizes(missing);
}
