#include "deflate/huffman_table.h"

#include "deflate/checked.h"

#if defined(FLATE_CHECKED)
#include <vector>
#endif

namespace flate {
namespace {

using namespace huffman;

// RFC 1951, 3.2.5.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr unsigned MostOf(const uint8_t* values, size_t n) {
  unsigned most = 0;
  for (size_t i = 0; i < n; ++i) most = values[i] > most ? values[i] : most;
  return most;
}
static_assert(MostOf(kLengthExtra, 29) == kMaxLengthExtraBits);
static_assert(MostOf(kDistanceExtra, 30) == kMaxDistanceExtraBits);
static_assert(kLengthBase[28] == kMaxMatch);
static_assert(kDistanceBase[29] + (1u << kMaxDistanceExtraBits) - 1 == kWindowSize);
// An entry keeps extra bits, and a second level's index bits, in 4 bits.
static_assert(kMaxDistanceExtraBits < 16 && kMaxCodeBits < 16);

// Writes the entries of one table. In the checked build it counts the
// writes of each entry, and the table must end with every entry up to the
// last level written once and none after.
class TableWriter {
 public:
  TableWriter(uint32_t* table, size_t size) : table_(table), size_(size) {
#if defined(FLATE_CHECKED)
    writes_.assign(size, 0);
#endif
  }
  void Put(size_t at, uint32_t entry) {
#if defined(FLATE_CHECKED)
    FLATE_CHECK(at < size_ && writes_[at]++ == 0);
#endif
    table_[at] = entry;
  }
  void Fill(size_t n, uint32_t entry) {
    for (size_t i = 0; i < n; ++i) Put(i, entry);
  }
  void CheckWhole([[maybe_unused]] size_t used) const {
#if defined(FLATE_CHECKED)
    for (size_t at = 0; at < size_; ++at) FLATE_CHECK(writes_[at] == (at < used ? 1 : 0));
#endif
  }

 private:
  uint32_t* table_;
  [[maybe_unused]] size_t size_;
#if defined(FLATE_CHECKED)
  std::vector<uint8_t> writes_;
#endif
};

uint32_t SymbolEntry(Alphabet alphabet, unsigned symbol) {
  switch (alphabet) {
    case Alphabet::LiteralLength:
      if (symbol < 256) return symbol << 16 | kLiteral;
      if (symbol == 256) return kEnd;
      // 286 and 287 take code space in the fixed code but mean nothing.
      if (symbol < 286) return uint32_t{kLengthBase[symbol - 257]} << 16 | kBase | kLengthExtra[symbol - 257] << 8;
      return kInvalid;
    case Alphabet::Distance:
      if (symbol < 30) return uint32_t{kDistanceBase[symbol]} << 16 | kBase | kDistanceExtra[symbol] << 8;
      return kInvalid;  // 30 and 31, as above
    case Alphabet::CodeLength:
      return symbol << 16 | kLiteral;
  }
  return kInvalid;
}

// The low bits of code in reverse order, by swapping halves of ever smaller
// width: tables are built once per block, thousands of times in a large entry.
unsigned Reverse(unsigned code, unsigned bits) {
  code = ((code & 0x5555) << 1) | ((code >> 1) & 0x5555);
  code = ((code & 0x3333) << 2) | ((code >> 2) & 0x3333);
  code = ((code & 0x0F0F) << 4) | ((code >> 4) & 0x0F0F);
  code = ((code & 0x00FF) << 8) | ((code >> 8) & 0x00FF);
  return code >> (16 - bits);
}

}  // namespace

bool BuildTable(Alphabet alphabet, const uint8_t* lengths, unsigned count, unsigned root_bits, uint32_t* table,
                size_t table_size) {
  unsigned counts[kMaxBits + 1] = {};
  for (unsigned i = 0; i < count; ++i) {
    if (lengths[i] > kMaxBits) return false;
    ++counts[lengths[i]];
  }
  counts[0] = 0;
  int left = 1;  // codes of the current length still free
  unsigned longest = 0;
  for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
    left = (left << 1) - static_cast<int>(counts[bits]);
    if (left < 0) return false;  // over-subscribed
    if (counts[bits]) longest = bits;
  }
  const size_t root_size = size_t{1} << root_bits;
  if (root_size > table_size) return false;
  TableWriter writer(table, table_size);
  if (longest == 0) {
    // No code at all. A code length code so is read as if every symbol were
    // length 0 in one bit, as zlib reads it; the block is refused all the
    // same, for its missing end code.
    writer.Fill(root_size, alphabet == Alphabet::CodeLength ? (kLiteral | 1) : (kInvalid | 1));
    writer.CheckWhole(root_size);
    return true;
  }
  // Incomplete: one code of one bit, 0; the entries of 1 are filled below.
  const bool one_code = left > 0;
  if (one_code && (alphabet == Alphabet::CodeLength || longest != 1)) return false;

  // Symbols in canonical order: by length, then by value.
  unsigned offsets[kMaxBits + 2] = {};
  for (unsigned bits = 1; bits <= kMaxBits; ++bits) offsets[bits + 1] = offsets[bits] + counts[bits];
  uint16_t sorted[288];
  if (count > 288) return false;
  for (unsigned symbol = 0; symbol < count; ++symbol)
    if (lengths[symbol]) sorted[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
  unsigned next_code[kMaxBits + 1] = {};
  for (unsigned bits = 1, code = 0; bits <= kMaxBits; ++bits) {
    code = (code + counts[bits - 1]) << 1;
    next_code[bits] = code;
  }

  unsigned remaining[kMaxBits + 1];
  for (unsigned bits = 0; bits <= kMaxBits; ++bits) remaining[bits] = counts[bits];
  size_t used = root_size;
  size_t prefix = ~size_t{0}, second = 0;
  unsigned second_bits = 0;
  unsigned total = 0;
  for (unsigned bits = 1; bits <= kMaxBits; ++bits) total += counts[bits];
  for (unsigned i = 0; i < total; ++i) {
    unsigned symbol = sorted[i];
    unsigned bits = lengths[symbol];
    unsigned code = Reverse(next_code[bits]++, bits);  // the stream sends codes from their top bit
    uint32_t entry = SymbolEntry(alphabet, symbol) | bits;
    if (bits <= root_bits) {
      for (size_t at = code; at < root_size; at += size_t{1} << bits) writer.Put(at, entry);
    } else {
      if ((code & (root_size - 1)) != prefix) {
        // A new second level, as wide as the codes from here on fill it.
        prefix = code & (root_size - 1);
        second_bits = bits - root_bits;
        int free = 1 << second_bits;
        for (unsigned length = bits; length < longest; ++length) {
          free -= static_cast<int>(remaining[length]);
          if (free <= 0) break;
          ++second_bits;
          free <<= 1;
        }
        if (used + (size_t{1} << second_bits) > table_size) return false;
        second = used;
        used += size_t{1} << second_bits;
        writer.Put(prefix, static_cast<uint32_t>(second) << 16 | kLink | second_bits << 8 | root_bits);
      }
      for (size_t at = code >> root_bits; at < (size_t{1} << second_bits); at += size_t{1} << (bits - root_bits))
        writer.Put(second + at, entry);
    }
    --remaining[bits];
  }
  if (one_code)
    for (size_t at = 1; at < root_size; at += 2) writer.Put(at, kInvalid | 1);
  writer.CheckWhole(used);
  return true;
}

}  // namespace flate
