// Decoding tables for deflate's canonical prefix codes (RFC 1951, 3.2.2):
// one lookup on the next root bits of the stream gives the symbol, or a
// pointer into a second-level table for the longer codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flate {

// One table entry:
//   bits 0-7   bits the code takes from the stream (the whole code, also in
//              a second-level entry)
//   bits 8-15  what it is: kLiteral, kBase | extra bits, kEnd, kLink | the
//              second level's index bits, kInvalid
//   bits 16-31 the literal, the length or distance base, or the second
//              level's offset in the table
namespace huffman {
constexpr uint32_t kLiteral = 0x0000;
constexpr uint32_t kBase = 0x1000;
constexpr uint32_t kEnd = 0x2000;
constexpr uint32_t kLink = 0x4000;
constexpr uint32_t kInvalid = 0x8000;
constexpr unsigned kMaxBits = 15;

inline unsigned CodeBits(uint32_t entry) { return entry & 0xFF; }
inline unsigned ExtraBits(uint32_t entry) { return (entry >> 8) & 0xF; }
inline unsigned Value(uint32_t entry) { return entry >> 16; }
inline size_t Mask(unsigned bits) { return (size_t{1} << bits) - 1; }
}  // namespace huffman

// What a symbol of an alphabet decodes to: its entry without the code's bits.
enum class Alphabet { LiteralLength, Distance, CodeLength };

// Room for any valid code: the root, and a second level of at most
// 2^(15 - root) entries for each root entry that longer codes share; in a
// complete code each of those holds two codes at least, so there are at most
// half as many as symbols.
constexpr unsigned kLiteralRootBits = 10;
constexpr unsigned kDistanceRootBits = 8;
constexpr unsigned kCodeLengthRootBits = 7;
constexpr size_t kLiteralTableSize = (1u << 10) + 288 / 2 * (1u << 5);
constexpr size_t kDistanceTableSize = (1u << 8) + 32 / 2 * (1u << 7);
constexpr size_t kCodeLengthTableSize = 1u << 7;

// Builds the table for the code lengths of symbols 0..count-1. False when
// the lengths are no valid code: more codes than bits allow, or fewer, except
// a code of one symbol of length 1 (RFC 1951, 3.2.7) and, for distances and
// literal/lengths, no code at all (its use is then an error). Codes not
// assigned decode to kInvalid.
bool BuildTable(Alphabet alphabet, const uint8_t* lengths, unsigned count, unsigned root_bits, uint32_t* table,
                size_t table_size);

}  // namespace flate
