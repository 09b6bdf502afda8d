// The engine's CRC-32 over any bytes, each way the CPU allows, whole and in
// pieces whose lengths the input's first bytes give: always zlib's crc32.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "deflate/crc32.h"

namespace {

using CrcFunction = uint32_t (*)(uint32_t, const uint8_t*, size_t);

void Check(CrcFunction crc, const uint8_t* data, size_t size, uint32_t want) {
  if (crc(0, data, size) != want) std::abort();
  const size_t lengths = std::min<size_t>(size, 8);
  uint32_t pieces = 0;
  for (size_t at = 0, i = 0; at < size; ++i) {
    size_t n = std::min<size_t>(size - at, size_t{data[i % lengths]} * 3 + 1);
    pieces = crc(pieces, data + at, n);
    at += n;
  }
  if (pieces != want) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t want = static_cast<uint32_t>(crc32_z(0, data, size));
  using namespace flate::crc_internal;
  Check(Crc32Tables, data, size, want);
  if (CanFold()) Check(Crc32Folding, data, size, want);
  if (CanFoldWide()) Check(Crc32WideFolding, data, size, want);
  Check(flate::Crc32, data, size, want);
  return 0;
}
