#include "deflate/huffman_table.h"

#include <cstring>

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
// An entry keeps a code's bits, and a second level's index bits, in 4 bits,
// and a step's in 8; a second level's offset and a base in 15.
static_assert(kMaxCodeBits < 16 && kMaxCodeBits + kMaxDistanceExtraBits < 256);
static_assert(kLiteralTableSize < 0x8000 && kDistanceBase[29] < 0x8000);

// Writes the entries of one table. In the checked build it marks each
// entry written, and the table must end with every entry up to the last
// level written and none after, each as the codes it was built from give it
// (CheckCodes, below).
class TableWriter {
 public:
  TableWriter(uint32_t* table, size_t size) : table_(table), size_(size) {
#if defined(FLATE_CHECKED)
    written_.assign(size, 0);
#endif
  }
  void Put(size_t at, uint32_t entry) {
#if defined(FLATE_CHECKED)
    FLATE_CHECK(at < size_);
    written_[at] = 1;
#endif
    table_[at] = entry;
  }
  void Fill(size_t n, uint32_t entry) {
    for (size_t i = 0; i < n; ++i) Put(i, entry);
  }
  // The first n entries again after themselves.
  void Double(size_t n) {
#if defined(FLATE_CHECKED)
    FLATE_CHECK(2 * n <= size_);
    for (size_t at = 0; at < n; ++at) written_[n + at] = written_[at];
#endif
    std::memcpy(table_ + n, table_, n * sizeof *table_);
  }
  void CheckWhole([[maybe_unused]] size_t used) const {
#if defined(FLATE_CHECKED)
    for (size_t at = 0; at < size_; ++at) FLATE_CHECK(written_[at] == (at < used ? 1 : 0));
#endif
  }

 private:
  uint32_t* table_;
  [[maybe_unused]] size_t size_;
#if defined(FLATE_CHECKED)
  std::vector<uint8_t> written_;
#endif
};

// A symbol's entry before its code's length is known: the extra bits stand
// where the step's bits go.
struct SymbolParts {
  uint32_t literal_length[288];
  uint32_t distance[32];
  uint32_t code_length[19];
  constexpr SymbolParts() : literal_length(), distance(), code_length() {
    // A literal's bits 8-15 hold the root's bits: with them as a bit-field
    // extract's control, one instruction finds the next entry's index. They
    // stay below bit 12, where what the entry is would read.
    static_assert(kLiteralRootBits < 16);
    for (unsigned s = 0; s < 256; ++s) literal_length[s] = kLiteral | s << 16 | kLiteralRootBits << 8;
    literal_length[256] = kEnd;
    for (unsigned s = 257; s < 286; ++s)
      literal_length[s] = kBase | uint32_t{kLengthBase[s - 257]} << 16 | kLengthExtra[s - 257];
    // 286 and 287 take code space in the fixed code but mean nothing; so do
    // distances 30 and 31.
    literal_length[286] = literal_length[287] = kInvalid;
    for (unsigned s = 0; s < 30; ++s) distance[s] = kBase | uint32_t{kDistanceBase[s]} << 16 | kDistanceExtra[s];
    distance[30] = distance[31] = kInvalid;
    for (unsigned s = 0; s < 19; ++s) code_length[s] = kLiteral | s << 16;
  }
};
constexpr SymbolParts kParts;

const uint32_t* Parts(Alphabet alphabet) {
  switch (alphabet) {
    case Alphabet::LiteralLength:
      return kParts.literal_length;
    case Alphabet::Distance:
      return kParts.distance;
    case Alphabet::CodeLength:
      break;
  }
  return kParts.code_length;
}

inline uint32_t WithLength(uint32_t part, unsigned bits) {
  part += bits;
  if (part & kBase) part += bits << 8;
  return part;
}

// The next code of the same length, both in the stream's order (the code's
// top bit first, so reversed): one added at the top, carried downwards.
inline unsigned NextReversed(unsigned reversed, unsigned bits) {
  unsigned free = ~reversed & ((1u << bits) - 1);
  if (free == 0) return 0;  // the last code of its length: nothing follows
  unsigned top = 1u << (31 - __builtin_clz(free));
  return (reversed & (top - 1)) | top;
}

#if defined(FLATE_CHECKED)
// Every code read back from the table as the stream sends it, its codes
// made anew the plain way: each root entry a code's or a link's, each second
// level's entry a code's, and only the unused half of a one-symbol code
// invalid.
void CheckCodes(const uint32_t* table, size_t used, const uint8_t* lengths, unsigned count, const uint32_t* parts,
                unsigned root_bits) {
  unsigned counts[kMaxBits + 1] = {}, next[kMaxBits + 1] = {};
  for (unsigned i = 0; i < count; ++i) ++counts[lengths[i]];
  counts[0] = 0;
  for (unsigned bits = 1, code = 0; bits <= kMaxBits; ++bits) next[bits] = code = (code + counts[bits - 1]) << 1;
  std::vector<uint8_t> seen(used, 0);
  for (unsigned symbol = 0; symbol < count; ++symbol) {
    const unsigned bits = lengths[symbol];
    if (!bits) continue;
    const unsigned code = next[bits]++;
    size_t read = 0;
    for (unsigned i = 0; i < bits; ++i) read |= size_t{(code >> (bits - 1 - i)) & 1} << i;
    const uint32_t entry = WithLength(parts[symbol], bits);
    if (bits <= root_bits) {
      for (size_t at = read; at < (size_t{1} << root_bits); at += size_t{1} << bits) {
        FLATE_CHECK(table[at] == entry);
        seen[at] = 1;
      }
      continue;
    }
    const size_t prefix = read & Mask(root_bits);
    const uint32_t link = table[prefix];
    FLATE_CHECK((link & kLink) && StepBits(link) == root_bits && CodeBits(link) >= bits - root_bits);
    seen[prefix] = 1;
    for (size_t at = read >> root_bits; at < (size_t{1} << CodeBits(link)); at += size_t{1} << (bits - root_bits)) {
      FLATE_CHECK(Value(link) + at < used && table[Value(link) + at] == entry);
      seen[Value(link) + at] = 1;
    }
  }
  for (size_t at = 0; at < used; ++at) FLATE_CHECK(seen[at] || table[at] == (kInvalid | 1));
}
#endif

}  // namespace

bool BuildTable(Alphabet alphabet, const uint8_t* lengths, unsigned count, unsigned root_bits, uint32_t* table,
                size_t table_size) {
  // Counted, and below sorted, in four interleaved quarters of the symbols:
  // an increment of one counter after another of the same one waits for it,
  // and long runs of one length are the rule.
  if (count > 288) return false;
  constexpr unsigned kWays = 4;
  const unsigned quarter = (count + kWays - 1) / kWays;
  // The last quarter's count: below it every quarter has a symbol i, and the
  // loops need no check.
  const unsigned whole = count > (kWays - 1) * quarter ? count - (kWays - 1) * quarter : 0;
  unsigned tally[kWays][kMaxBits + 1] = {};
  unsigned any = 0;
  auto count_one = [&](unsigned w, unsigned symbol) {
    any |= lengths[symbol];
    ++tally[w][lengths[symbol] & kMaxBits];
  };
  for (unsigned i = 0; i < whole; ++i)
    for (unsigned w = 0; w < kWays; ++w) count_one(w, w * quarter + i);
  for (unsigned i = whole; i < quarter; ++i) {
    for (unsigned w = 0; w < kWays; ++w)
      if (w * quarter + i < count) count_one(w, w * quarter + i);
  }
  if (any > kMaxBits) return false;
  unsigned counts[kMaxBits + 1];
  for (unsigned bits = 0; bits <= kMaxBits; ++bits)
    counts[bits] = tally[0][bits] + tally[1][bits] + tally[2][bits] + tally[3][bits];
  counts[0] = 0;
  int left = 1;  // codes of the current length still free
  unsigned longest = 0, shortest = 0;
  for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
    left = (left << 1) - static_cast<int>(counts[bits]);
    if (left < 0) return false;  // over-subscribed
    if (counts[bits]) {
      longest = bits;
      if (!shortest) shortest = bits;
    }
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
  // Incomplete: only a code of one symbol of length 1, whose unused 1-bit
  // code is invalid.
  if (left > 0 && (alphabet == Alphabet::CodeLength || longest != 1)) return false;

  // Symbols in canonical order: by length, then by value; each quarter's
  // symbols of a length after those of the quarters before. Length 0 goes
  // to a place of its own past the end.
  unsigned offsets[kWays][kMaxBits + 1];
  for (unsigned bits = 1, at = 0; bits <= kMaxBits; ++bits) {
    for (unsigned w = 0; w < kWays; ++w) {
      offsets[w][bits] = at;
      at += tally[w][bits];
    }
  }
  for (unsigned w = 0; w < kWays; ++w) offsets[w][0] = 288;
  uint16_t sorted[289];
  auto sort_one = [&](unsigned w, unsigned symbol) {
    const unsigned bits = lengths[symbol];
    sorted[offsets[w][bits]] = static_cast<uint16_t>(symbol);
    offsets[w][bits] += bits != 0;
  };
  for (unsigned i = 0; i < whole; ++i)
    for (unsigned w = 0; w < kWays; ++w) sort_one(w, w * quarter + i);
  for (unsigned i = whole; i < quarter; ++i) {
    for (unsigned w = 0; w < kWays; ++w)
      if (w * quarter + i < count) sort_one(w, w * quarter + i);
  }

  const uint32_t* parts = Parts(alphabet);
  unsigned code = 0;  // the next code, reversed
  unsigned i = 0;
  // The root: the codes of each length placed in a table as wide as that
  // length, which is then doubled for the next; the codes longer than the
  // root leave their prefixes to the links below.
  size_t filled = size_t{1} << (shortest < root_bits ? shortest : root_bits);
  writer.Fill(filled, kInvalid | 1);
  for (unsigned bits = shortest; bits <= root_bits; ++bits) {
    for (unsigned n = counts[bits]; n > 0; --n) {
      writer.Put(code, WithLength(parts[sorted[i++]], bits));
      code = NextReversed(code, bits);
    }
    if (bits < root_bits) {
      writer.Double(filled);
      filled *= 2;
    }
  }
  size_t used = root_size;

  unsigned remaining[kMaxBits + 1];
  for (unsigned bits = 0; bits <= kMaxBits; ++bits) remaining[bits] = counts[bits];
  size_t prefix = ~size_t{0}, second = 0;
  unsigned second_bits = 0;
  for (unsigned bits = root_bits + 1; bits <= longest; ++bits) {
    for (unsigned n = counts[bits]; n > 0; --n) {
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
      const uint32_t entry = WithLength(parts[sorted[i++]], bits);
      for (size_t at = code >> root_bits; at < (size_t{1} << second_bits); at += size_t{1} << (bits - root_bits))
        writer.Put(second + at, entry);
      --remaining[bits];
      code = NextReversed(code, bits);
    }
  }
  writer.CheckWhole(used);
#if defined(FLATE_CHECKED)
  CheckCodes(table, used, lengths, count, parts, root_bits);
#endif
  return true;
}

}  // namespace flate
