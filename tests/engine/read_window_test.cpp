// The calling thread's window over the archive: every read gives the bytes
// that stand there, wherever it falls against the window's ends, and small
// reads close together are served by one read of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zip/byte_source.h"
#include "zip/read_window.h"

namespace {

uint8_t ByteAt(uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); }

class Bytes1000 final : public zipfmt::ByteSource {
 public:
  uint64_t Size() const override { return 1000; }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    ++reads;
    bytes += n;
    if (offset > 1000 || n > 1000 - offset) return false;
    for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = ByteAt(offset + i);
    return true;
  }
  mutable int reads = 0;
  mutable size_t bytes = 0;
};

TEST(ReadWindow, EveryReadGivesTheBytesThere) {
  struct Read {
    uint64_t offset;
    size_t n;
    bool ok;
  };
  // In this order, through one window of 64 bytes (reads over 16 pass by it).
  const Read reads[] = {
      {0, 10, true},                     // fills [0, 64)
      {10, 54, true},                    // up to its last byte
      {60, 8, true},                     // across its end
      {55, 5, true},                     // just before its start
      {3, 16, true},                     // the largest read it serves
      {100, 17, true},                   // passes by it
      {990, 10, true},                   // a window cut short by the end of the file
      {984, 16, true}, {995, 6, false},  // past the end
      {1000, 0, true}, {1001, 0, false}, {2000, 4, false}, {61, 3, true},
  };
  Bytes1000 file;
  zipfmt::ReadWindow window(file, 64);
  for (const Read& r : reads) {
    std::vector<uint8_t> got(r.n + 1, 0xee);
    ASSERT_EQ(window.ReadAt(r.offset, got.data(), r.n), r.ok) << r.offset << " " << r.n;
    EXPECT_EQ(got[r.n], 0xee) << "written past the read at " << r.offset;
    if (!r.ok) continue;
    for (size_t i = 0; i < r.n; ++i) ASSERT_EQ(got[i], ByteAt(r.offset + i)) << r.offset << " " << r.n << " byte " << i;
  }
}

TEST(ReadWindow, SmallReadsTogetherCostOneReadOfTheFile) {
  Bytes1000 file;
  zipfmt::ReadWindow window(file, 256);
  uint8_t header[30];
  for (uint64_t at = 300; at + sizeof header <= 556; at += sizeof header)
    ASSERT_TRUE(window.ReadAt(at, header, sizeof header));
  EXPECT_EQ(file.reads, 1);
}

// Headers megabytes apart, as in an archive of large textures: a whole
// window at each would read its size for a few bytes.
TEST(ReadWindow, ReadsFarApartReadLittleMoreThanThemselves) {
  Bytes1000 file;
  zipfmt::ReadWindow window(file, 64);
  uint8_t header[30];
  for (uint64_t at : {0, 300, 600, 640, 650}) ASSERT_TRUE(window.ReadAt(at, header, 10 + at % 20));
  // [0, 64) whole; 300 and 600 alone (10 and 10 bytes); 640 is near 600
  // again, so [640, 704) whole, which serves 650 too.
  EXPECT_EQ(file.reads, 4);
  EXPECT_EQ(file.bytes, 64u + 10 + 10 + 64);
}

}  // namespace
