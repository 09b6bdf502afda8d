// The CRC-32 of ZIP entries (application note 4.4.7): the polynomial
// 0x04C11DB7 taken bit-reflected (0xEDB88320), the register inverted before
// and after, so that values chain as zlib's crc32() does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace flate {

// The CRC of data following earlier bytes whose CRC was crc (0 to start).
// Carry-less multiplication where the CPU has it, tables otherwise.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n);

namespace crc_internal {

// tables[k][b]: the register after byte b and then k zero bytes.
extern const std::array<std::array<uint32_t, 256>, 16> kTables;

// One byte through the bare register, without the inversions (the
// traditional encryption's keys step so).
inline uint32_t RegisterStep(uint32_t reg, uint8_t b) { return kTables[0][(reg ^ b) & 0xff] ^ (reg >> 8); }

// The ways Crc32 may take, so that tests hold each against a reference
// whatever the CPU picks. A folding exists only where its Can... says so.
uint32_t Crc32Tables(uint32_t crc, const uint8_t* data, size_t n);
bool CanFold();
uint32_t Crc32Folding(uint32_t crc, const uint8_t* data, size_t n);  // 128-bit registers
bool CanFoldWide();
uint32_t Crc32WideFolding(uint32_t crc, const uint8_t* data, size_t n);  // 256-bit registers

}  // namespace crc_internal
}  // namespace flate
