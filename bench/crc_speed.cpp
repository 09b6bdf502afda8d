// The engine's CRC-32 beside zlib's crc32_z, in GB/s on buffers of a few
// sizes: the tables, the carry-less folding in 128-bit and in 256-bit
// registers (where the CPU has them) and the pick the engine makes. The best
// of seven passes of 256 MiB each.
//
//   crc_speed
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "deflate/crc32.h"

namespace {

template <typename F>
double GigabytesPerSecond(F crc, const std::vector<uint8_t>& data, size_t size) {
  const size_t total = size_t{256} << 20;
  double best = 1e30;
  uint32_t sum = 0;
  for (int pass = 0; pass < 7; ++pass) {
    auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < total; done += size) sum = crc(sum, data.data(), size);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  if (sum == 0x5eed) std::printf(" ");  // keeps the work from being dropped
  return static_cast<double>(total) / best / 1e9;
}

}  // namespace

int main() {
  std::vector<uint8_t> data(size_t{1} << 20);
  uint32_t x = 1;
  for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  auto zlib = [](uint32_t c, const uint8_t* p, size_t n) { return static_cast<uint32_t>(crc32_z(c, p, n)); };
  std::printf("%-10s %10s %10s %10s %10s %10s\n", "bytes", "zlib", "tables", "folding", "wide", "engine");
  for (size_t size : {size_t{1} << 20, size_t{64} << 10, size_t{4096}, size_t{256}}) {
    std::printf("%-10zu %10.2f %10.2f", size, GigabytesPerSecond(zlib, data, size),
                GigabytesPerSecond(flate::crc_internal::Crc32Tables, data, size));
    if (flate::crc_internal::CanFold())
      std::printf(" %10.2f", GigabytesPerSecond(flate::crc_internal::Crc32Folding, data, size));
    else
      std::printf(" %10s", "-");
    if (flate::crc_internal::CanFoldWide())
      std::printf(" %10.2f", GigabytesPerSecond(flate::crc_internal::Crc32WideFolding, data, size));
    else
      std::printf(" %10s", "-");
    std::printf(" %10.2f\n", GigabytesPerSecond(flate::Crc32, data, size));
  }
}
