// Decoding tables for deflate's canonical prefix codes (RFC 1951, 3.2.2):
// one lookup on the next root bits of the stream gives the symbol, or a
// pointer into a second-level table for the longer codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deflate/deflate_format.h"

namespace flate {

// One table entry:
//   bits 0-7    bits the step takes from the stream: the whole code (also in
//               a second-level entry) and, for a length or a distance, its
//               extra bits, so that one shift drops both
//   bits 8-11   for a length or a distance, the code's own bits (its extra
//               bits lie above them); for a link, the second level's index
//               bits; for a literal/length alphabet's literal, kLiteralRootBits
//   bits 12-15  what it is: kBase, kEnd, kLink, kInvalid, or none with kLiteral
//   bits 16-30  the literal, the length or distance base, or the second
//               level's offset in the table
//   bit 31      kLiteral: a literal (or a code length symbol), tested as the sign
namespace huffman {
constexpr uint32_t kLiteral = 0x80000000u;
constexpr uint32_t kBase = 0x1000;
constexpr uint32_t kEnd = 0x2000;
constexpr uint32_t kLink = 0x4000;
constexpr uint32_t kInvalid = 0x8000;
constexpr unsigned kMaxBits = kMaxCodeBits;

inline unsigned StepBits(uint32_t entry) { return entry & 0xFF; }
inline unsigned CodeBits(uint32_t entry) { return (entry >> 8) & 0xF; }
inline unsigned Value(uint32_t entry) { return (entry >> 16) & 0x7FFF; }
inline bool IsLiteral(uint32_t entry) { return static_cast<int32_t>(entry) < 0; }
inline size_t Mask(unsigned bits) { return (size_t{1} << bits) - 1; }
// A length or distance: its base plus its extra bits, from the bits at its code.
inline size_t BaseValue(uint32_t entry, size_t bits) {
  return Value(entry) + ((bits & Mask(StepBits(entry))) >> CodeBits(entry));
}
}  // namespace huffman

// What a symbol of an alphabet decodes to: its entry without the code's bits.
enum class Alphabet { LiteralLength, Distance, CodeLength };

// Room for any valid code, exactly. A table is its root and, for each root
// entry that longer codes share, a second level of 2^(longest of them -
// root) entries. The most that makes is found by a search over the counts
// of each code length, in canonical order (as zlib's enough.c counts for
// its own root sizes): for complete codes of at most 286 literal/lengths
// with a root of 11 bits, 2048 + 292; of at most 30 distances with a root
// of 8, 256 + 144. The fixed code's 288 and 32 symbols fit their roots,
// and the code length code never passes 7 bits.
// tests/deflate/huffman_table_test.cpp repeats the search and builds the
// codes that reach these bounds.
constexpr unsigned kLiteralRootBits = 11;
constexpr unsigned kDistanceRootBits = 8;
constexpr unsigned kCodeLengthRootBits = 7;
constexpr size_t kLiteralTableSize = 2340;
constexpr size_t kDistanceTableSize = 400;
constexpr size_t kCodeLengthTableSize = 1u << kCodeLengthRootBits;

// Builds the table for the code lengths of symbols 0..count-1. False when
// the lengths are no valid code: more codes than bits allow, or fewer, except
// a code of one symbol of length 1 (RFC 1951, 3.2.7) and, for distances and
// literal/lengths, no code at all (its use is then an error). Codes not
// assigned decode to kInvalid.
bool BuildTable(Alphabet alphabet, const uint8_t* lengths, unsigned count, unsigned root_bits, uint32_t* table,
                size_t table_size);

}  // namespace flate
