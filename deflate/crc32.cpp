#include "deflate/crc32.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define ORX_CRC_FOLDING 1
#include <immintrin.h>
#endif

namespace flate {
namespace crc_internal {
namespace {

constexpr uint32_t kReflected = 0xEDB88320u;

constexpr std::array<std::array<uint32_t, 256>, 16> MakeTables() {
  std::array<std::array<uint32_t, 256>, 16> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t reg = b;
    for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1) ? kReflected : 0);
    t[0][b] = reg;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
  return t;
}

// Byte by byte, so that the byte order of the machine does not matter; the
// compilers make one load of it.
inline uint32_t Load32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Slicing by 16: sixteen bytes take sixteen independent lookups, one table
// for each distance from the block's end.
uint32_t TableRegister(uint32_t reg, const uint8_t* p, size_t n) {
  const auto& t = kTables;
  for (; n >= 16; p += 16, n -= 16) {
    uint32_t a = Load32(p) ^ reg, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
    reg = t[15][a & 0xff] ^ t[14][(a >> 8) & 0xff] ^ t[13][(a >> 16) & 0xff] ^ t[12][a >> 24] ^ t[11][b & 0xff] ^
          t[10][(b >> 8) & 0xff] ^ t[9][(b >> 16) & 0xff] ^ t[8][b >> 24] ^ t[7][c & 0xff] ^ t[6][(c >> 8) & 0xff] ^
          t[5][(c >> 16) & 0xff] ^ t[4][c >> 24] ^ t[3][d & 0xff] ^ t[2][(d >> 8) & 0xff] ^ t[1][(d >> 16) & 0xff] ^
          t[0][d >> 24];
  }
  for (; n > 0; ++p, --n) reg = RegisterStep(reg, *p);
  return reg;
}

#ifdef ORX_CRC_FOLDING

// Folding (Intel's white paper "Fast CRC Computation for Generic Polynomials
// Using PCLMULQDQ Instruction"): a 128-bit piece X of the message, T bits
// ahead of the rest, is replaced by a piece of at most 128 bits congruent to
// X * x^T modulo the polynomial. X's first 64 bits H (the lane loaded low)
// and its last 64 bits L give H * (x^(T+64) mod P) + L * (x^T mod P). In the
// reflected order a carry-less product comes out one bit short, so the
// constants are x^(T+63) and x^(T-1), bit-reversed into 64 bits.

// x^n modulo the polynomial, in the plain (unreflected) order.
constexpr uint32_t XPowerModP(int n) {
  uint64_t v = 1;
  for (int i = 0; i < n; ++i) {
    v <<= 1;
    if (v & 0x100000000u) v ^= 0x104C11DB7u;
  }
  return static_cast<uint32_t>(v);
}

// A polynomial of degree below 32 as the reflected 64-bit operand.
constexpr uint64_t Reflect64(uint32_t poly) {
  uint64_t r = 0;
  for (int j = 0; j < 32; ++j)
    if (poly >> j & 1) r |= uint64_t{1} << (63 - j);
  return r;
}

// Four lanes of 16 bytes are folded side by side, so that the latency of
// one multiplication hides behind the others'.
constexpr size_t kLanes = 4;
constexpr size_t kFoldFrom = kLanes * 16;
constexpr int kStride = static_cast<int>(kFoldFrom * 8);

constexpr uint64_t kStrideHigh = Reflect64(XPowerModP(kStride + 63));
constexpr uint64_t kStrideLow = Reflect64(XPowerModP(kStride - 1));
constexpr uint64_t kNextHigh = Reflect64(XPowerModP(128 + 63));
constexpr uint64_t kNextLow = Reflect64(XPowerModP(128 - 1));

// 32-bit Windows keeps its stack only 4-byte aligned; the 16-byte values
// spilled here need it realigned.
#if defined(__i386__) && defined(_WIN32)
#define ORX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define ORX_ALIGN_STACK
#endif

#define ORX_FOLD_TARGET __attribute__((target("sse2,pclmul")))

ORX_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

ORX_FOLD_TARGET inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The low lane multiplies H, the high one L.
ORX_FOLD_TARGET inline __m128i Constants(uint64_t high, uint64_t low) {
  return _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
}

// Folds the whole 16-byte pieces left into one; the last 128 bits are then a
// message of their own for a register at zero, which one pass of the tables
// reduces, and the last bytes go through the tables too.
ORX_FOLD_TARGET inline uint32_t FinishFolding(__m128i one, const uint8_t* p, size_t n) {
  const __m128i next = Constants(kNextHigh, kNextLow);
  for (; n >= 16; p += 16, n -= 16) one = _mm_xor_si128(Fold(one, next), Load128(p));
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), one);
  return TableRegister(TableRegister(0, rest, sizeof rest), p, n);
}

ORX_FOLD_TARGET ORX_ALIGN_STACK uint32_t FoldRegister(uint32_t reg, const uint8_t* p, size_t n) {
  if (n < kFoldFrom) return TableRegister(reg, p, n);
  __m128i x[kLanes];
  for (size_t i = 0; i < kLanes; ++i) x[i] = Load128(p + 16 * i);
  // The register joins the message's first 32 bits.
  x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(reg)));
  p += kFoldFrom;
  n -= kFoldFrom;
  const __m128i stride = Constants(kStrideHigh, kStrideLow);
  for (; n >= kFoldFrom; p += kFoldFrom, n -= kFoldFrom)
    for (size_t i = 0; i < kLanes; ++i) x[i] = _mm_xor_si128(Fold(x[i], stride), Load128(p + 16 * i));
  const __m128i next = Constants(kNextHigh, kNextLow);
  __m128i one = x[0];
  for (size_t i = 1; i < kLanes; ++i) one = _mm_xor_si128(Fold(one, next), x[i]);
  return FinishFolding(one, p, n);
}

// The same with 256-bit registers (VPCLMULQDQ): two 128-bit lanes a
// register, four registers, so one step folds 128 bytes over 1024 bits.
// Below a few steps, the shorter chain of the 128-bit way is as fast.
constexpr size_t kWideStep = 128;
constexpr size_t kWideFrom = 4 * kWideStep;
constexpr uint64_t kWideHigh = Reflect64(XPowerModP(kWideStep * 8 + 63));
constexpr uint64_t kWideLow = Reflect64(XPowerModP(kWideStep * 8 - 1));

#define ORX_WIDE_TARGET __attribute__((target("avx2,pclmul,vpclmulqdq")))

ORX_WIDE_TARGET inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ORX_WIDE_TARGET ORX_ALIGN_STACK uint32_t WideFoldRegister(uint32_t reg, const uint8_t* p, size_t n) {
  if (n < kWideFrom) return FoldRegister(reg, p, n);
  __m256i y[4];
  for (size_t i = 0; i < 4; ++i) y[i] = Load256(p + 32 * i);
  y[0] = _mm256_xor_si256(y[0], _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(reg)));
  p += kWideStep;
  n -= kWideStep;
  const __m256i stride = _mm256_set_epi64x(static_cast<long long>(kWideLow), static_cast<long long>(kWideHigh),
                                           static_cast<long long>(kWideLow), static_cast<long long>(kWideHigh));
  for (; n >= kWideStep; p += kWideStep, n -= kWideStep)
    for (size_t i = 0; i < 4; ++i)
      y[i] = _mm256_xor_si256(
          _mm256_xor_si256(_mm256_clmulepi64_epi128(y[i], stride, 0x00), _mm256_clmulepi64_epi128(y[i], stride, 0x11)),
          Load256(p + 32 * i));
  // The eight 128-bit lanes, in the message's order, into one.
  const __m128i next = Constants(kNextHigh, kNextLow);
  __m128i one = _mm256_castsi256_si128(y[0]);
  one = _mm_xor_si128(Fold(one, next), _mm256_extracti128_si256(y[0], 1));
  for (size_t i = 1; i < 4; ++i) {
    one = _mm_xor_si128(Fold(one, next), _mm256_castsi256_si128(y[i]));
    one = _mm_xor_si128(Fold(one, next), _mm256_extracti128_si256(y[i], 1));
  }
  return FinishFolding(one, p, n);
}

bool DetectFolding() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") && __builtin_cpu_supports("pclmul");
}

// avx2 as the CPU reports it includes the system's saving of the registers.
bool DetectWideFolding() {
  return DetectFolding() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
}

#endif

}  // namespace

constinit const std::array<std::array<uint32_t, 256>, 16> kTables = MakeTables();

uint32_t Crc32Tables(uint32_t crc, const uint8_t* data, size_t n) { return ~TableRegister(~crc, data, n); }

#ifdef ORX_CRC_FOLDING
bool CanFold() {
  static const bool can = DetectFolding();
  return can;
}
uint32_t Crc32Folding(uint32_t crc, const uint8_t* data, size_t n) { return ~FoldRegister(~crc, data, n); }
bool CanFoldWide() {
  static const bool can = DetectWideFolding();
  return can;
}
uint32_t Crc32WideFolding(uint32_t crc, const uint8_t* data, size_t n) { return ~WideFoldRegister(~crc, data, n); }
#else
bool CanFold() { return false; }
uint32_t Crc32Folding(uint32_t crc, const uint8_t* data, size_t n) { return Crc32Tables(crc, data, n); }
bool CanFoldWide() { return false; }
uint32_t Crc32WideFolding(uint32_t crc, const uint8_t* data, size_t n) { return Crc32Tables(crc, data, n); }
#endif

}  // namespace crc_internal

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n) {
  using namespace crc_internal;
  if (CanFoldWide()) return Crc32WideFolding(crc, data, n);
  if (CanFold()) return Crc32Folding(crc, data, n);
  return Crc32Tables(crc, data, n);
}

}  // namespace flate
