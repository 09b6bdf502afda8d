// The engine's CRC-32, each of its two ways, against zlib's crc32.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "deflate/crc32.h"

namespace {

using CrcFunction = uint32_t (*)(uint32_t, const uint8_t*, size_t);

// One implementation under test; crc takes the CRC so far (0 to begin), the bytes and their count,
// and available is asked before each test so that crc is not called on a CPU that can't run it.
struct Way {
  const char* name;
  CrcFunction crc;
  bool (*available)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Way;
// without it a failure would show the struct's raw bytes.
void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

bool Always() { return true; }

// Each name becomes a test name suffix, so it must be unique and hold only letters, digits and
// underscores. The picked entry runs on every CPU, also where both foldings are skipped.
const Way kWays[] = {
    {"tables", flate::crc_internal::Crc32Tables, Always},
    {"folding", flate::crc_internal::Crc32Folding, flate::crc_internal::CanFold},
    {"wide_folding", flate::crc_internal::Crc32WideFolding, flate::crc_internal::CanFoldWide},
    {"picked", flate::Crc32, Always},
};

uint32_t Zlib(uint32_t crc, const uint8_t* data, size_t n) {
  // In pieces: zlib's length is an unsigned int.
  while (n > 0) {
    // A length of 2^30 + 5 goes as 2^30 bytes and then 5, the second call continuing from the
    // first one's CRC.
    uInt piece = static_cast<uInt>(n < (1u << 30) ? n : (1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, data, piece));
    data += piece;
    n -= piece;
  }
  return crc;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every run and
  // a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

class Crc32Test : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (!GetParam().available()) GTEST_SKIP() << "this CPU has no carry-less multiplication";
  }
};

TEST_P(Crc32Test, KnownValues) {
  struct Case {
    const char* text;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      // Long enough for the folding's lanes and its tail.
      {"The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog. "
       "The quick brown fox jumps over the lazy dog.",
       0x116A2806u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetParam().crc(0, reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.crc) << c.text;
  }
  // Zero bytes leave a register of zero unchanged, so this value comes out only if the register
  // starts inverted.
  std::vector<uint8_t> zeros(32, 0);
  EXPECT_EQ(GetParam().crc(0, zeros.data(), zeros.size()), 0x190A55ADu);
}

// Every length across the lanes, the tail and the tables' blocks, at every
// start modulo a cache line.
TEST_P(Crc32Test, EveryLengthAtEveryAlignment) {
  // The furthest read ends at 63 + 4096 = 4159, within these 4160 bytes.
  const std::vector<uint8_t> bytes = RandomBytes(4096 + 64, 1);
  for (size_t align = 0; align < 64; ++align) {
    for (size_t n = 0; n <= 4096; ++n) {
      const uint8_t* p = bytes.data() + align;
      ASSERT_EQ(GetParam().crc(0, p, n), Zlib(0, p, n)) << "length " << n << " at " << align;
    }
  }
}

TEST_P(Crc32Test, BuffersOfMebibytes) {
  for (size_t n : {size_t{1} << 20, (size_t{3} << 20) + 17, (size_t{8} << 20) - 1}) {
    const std::vector<uint8_t> bytes = RandomBytes(n, static_cast<uint32_t>(n));
    EXPECT_EQ(GetParam().crc(0, bytes.data(), n), Zlib(0, bytes.data(), n)) << n;
  }
}

// Pieces of random lengths, each taking the CRC so far, give the CRC of the
// whole.
TEST_P(Crc32Test, InRandomPieces) {
  const std::vector<uint8_t> bytes = RandomBytes(1 << 20, 2);
  const uint32_t whole = Zlib(0, bytes.data(), bytes.size());
  std::mt19937 random(3);
  for (size_t longest : {size_t{20}, size_t{300}, size_t{70000}}) {
    // Both bounds are included, so a piece may be empty; it must hand the CRC back unchanged.
    std::uniform_int_distribution<size_t> length(0, longest);
    uint32_t crc = 0;
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::min(length(random), bytes.size() - at);
      crc = GetParam().crc(crc, bytes.data() + at, n);
      at += n;
    }
    EXPECT_EQ(crc, whole) << "pieces up to " << longest;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Crc32Test, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) { return info.param.name; });

// The traditional encryption steps the bare register byte by byte.
TEST(Crc32, RegisterStepIsTheCrcWithoutItsInversions) {
  const char* text = "123456789";
  // Starting from all ones and inverting at the end are what the whole functions do themselves,
  // which is why they start from 0.
  uint32_t reg = 0xFFFFFFFFu;
  for (const char* c = text; *c; ++c) reg = flate::crc_internal::RegisterStep(reg, static_cast<uint8_t>(*c));
  EXPECT_EQ(~reg, 0xCBF43926u);
}

}  // namespace
