// The decoder's inner loop, for the stretches where input and output have
// room for a whole step: no checks of either inside a step.
#include <cstring>

#include "deflate/checked.h"
#include "deflate/deflate_decoder.h"
#include "deflate/deflate_format.h"

namespace flate {

using namespace huffman;

namespace {

constexpr unsigned kWordBits = sizeof(size_t) * 8;
static_assert(kWordBits == 32 || kWordBits == 64);

// The bit budget: a refill leaves at least kRefilled bits, and the bits each
// stretch between two refills takes must not exceed them.
constexpr unsigned kRefilled = kWordBits - 8;
static_assert(kMaxCodeBits <= kRefilled, "the look-up after a refill");
// In 64 bits: up to three literals, or a whole match, from one refill.
static_assert(kWordBits != 64 || 3 * kMaxCodeBits <= kRefilled);
static_assert(kWordBits != 64 ||
              kMaxCodeBits + kMaxLengthExtraBits + kMaxCodeBits + kMaxDistanceExtraBits <= kRefilled);
// In 32 bits: a refill after the length, and after the distance's code.
static_assert(kWordBits != 32 || kMaxCodeBits + kMaxLengthExtraBits <= kRefilled);
static_assert(kWordBits != 32 || (kMaxCodeBits <= kRefilled && kMaxDistanceExtraBits <= kRefilled));

// The margins: a refill reads a word and moves on at most a word less a
// byte. A turn refills once in 64 bits and three times in 32; the first
// turn, unchecked, comes after the loop's first refill, so its last refill
// reads a word after kRefillsPerTurn moves.
constexpr size_t kRefillMove = sizeof(size_t) - 1;
constexpr size_t kRefillsPerTurn = kWordBits == 64 ? 1 : 3;
static_assert(DeflateDecoder::kFastInput >= kRefillsPerTurn * kRefillMove + sizeof(size_t));
// A turn writes three literals at most, or a match in words of 8 whose last
// may pass its end by 7.
constexpr size_t kCopyWord = 8;
static_assert(DeflateDecoder::kFastOutput >= kMaxMatch + kCopyWord - 1 && DeflateDecoder::kFastOutput >= 3);

inline size_t LoadWord(const uint8_t* p) {
  size_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

void DeflateDecoder::FastCodes(Cursor& c) {
  size_t bits = bit_buffer_;
  unsigned count = bit_count_;
  const uint8_t* in = c.in;
  [[maybe_unused]] const uint8_t* const first_in = in;
  uint8_t* out = c.out;
  const uint8_t* const in_last = c.in_end - kFastInput;
  uint8_t* const out_last = c.out_end - kFastOutput;
  const uint32_t* const literals = literals_;
  const uint32_t* const distances = distances_;
  // Fills the buffer to at least kWordBits - 8 bits without a branch: the
  // byte only partly taken is loaded again next time, and its bits above
  // count are the same ones.
  auto refill = [&] {
    bits |= LoadWord(in) << count;
    in += (kWordBits - 1 - count) >> 3;
    count |= kWordBits - 8;
  };
  auto drop = [&](unsigned n) {
    bits >>= n;
    count -= n;
  };
  auto lookup = [&](const uint32_t* table, unsigned root_bits) {
    uint32_t entry = table[bits & Mask(root_bits)];
    if (entry & kLink) entry = table[Value(entry) + ((bits >> root_bits) & Mask(ExtraBits(entry)))];
    return entry;
  };
  refill();
  uint32_t entry = lookup(literals, kLiteralRootBits);
  // Each turn starts with at least kWordBits - 8 bits and the next entry
  // looked up already. The room is checked after the look-ahead's refill, so
  // the first turn, which the caller's room admits, runs unchecked.
  do {
    if ((entry & 0xFF00) == kLiteral) {
      drop(CodeBits(entry));
      *out++ = static_cast<uint8_t>(Value(entry));
      if (kWordBits == 64) {
        // 41 bits are left at least: a second literal, and room for a third.
        entry = lookup(literals, kLiteralRootBits);
        if ((entry & 0xFF00) == kLiteral) {
          drop(CodeBits(entry));
          *out++ = static_cast<uint8_t>(Value(entry));
          entry = lookup(literals, kLiteralRootBits);
          if ((entry & 0xFF00) == kLiteral) {
            drop(CodeBits(entry));
            *out++ = static_cast<uint8_t>(Value(entry));
          }
        }
      }
      refill();
      entry = lookup(literals, kLiteralRootBits);
      continue;
    }
    if (!(entry & kBase)) {
      if (entry & kEnd) {
        drop(CodeBits(entry));
        mode_ = final_ ? Mode::Done : Mode::Header;
      } else {
        Fail(Fault::CodeNotInTable);
      }
      break;
    }
    drop(CodeBits(entry));
    size_t length = Value(entry) + (bits & Mask(ExtraBits(entry)));
    drop(ExtraBits(entry));
    if (kWordBits == 32) refill();
    entry = lookup(distances, kDistanceRootBits);
    if (!(entry & kBase)) {
      Fail(Fault::CodeNotInTable);
      break;
    }
    drop(CodeBits(entry));
    if (kWordBits == 32) refill();
    size_t distance = Value(entry) + (bits & Mask(ExtraBits(entry)));
    drop(ExtraBits(entry));
    refill();
    entry = lookup(literals, kLiteralRootBits);
    if (distance > static_cast<size_t>(out - c.history)) {
      c.out = out;
      if (!CopyMatch(c, length, distance)) {
        Fail(Fault::DistanceTooFar);
        break;
      }
      out = c.out;
      continue;
    }
    // Whole words, the last one past the match's end: the next step writes
    // over the excess. Closer than a word, the first word is made a byte at
    // a time and then repeats from a multiple of the distance.
    const uint8_t* from = out - distance;
    uint8_t* const end = out + length;
    uint8_t* to = out;
    if (distance < 8) {
      for (int i = 0; i < 8; ++i) to[i] = from[i];
      size_t step = distance;
      while (step < 8) step += distance;
      to += 8;
      from = to - step;
    }
    while (to < end) {
      std::memcpy(to, from, 8);
      to += 8;
      from += 8;
    }
    out = end;
  } while (in <= in_last && out <= out_last);
  // Whole bytes in the buffer go back to the input for the careful path.
  // They are bytes this loop loaded, so the step back stays within the
  // call's input, for two reasons: the careful path ends every whole step
  // with fewer than 8 bits (it pulls a byte only while a step lacks bits,
  // and the step then takes more than the buffer held before that pull);
  // and a call begins with a whole byte held only when the last one ran out
  // of input inside a step, which, if it is a code, the first turn here
  // takes whole, and with it every bit held before the loop.
  FLATE_CHECK(count >> 3 <= static_cast<size_t>(in - first_in));
  in -= count >> 3;
  count &= 7;
  bit_buffer_ = bits & Mask(count);
  bit_count_ = count;
  c.in = in;
  c.out = out;
}

}  // namespace flate
