// The decoder's inner loop, for the stretches where input and output have
// room for a whole step: no checks of either inside a step.
#include <cstring>

#include "deflate/checked.h"
#include "deflate/deflate_decoder.h"
#include "deflate/deflate_format.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FLATE_X86 1
#define FLATE_INLINE inline __attribute__((always_inline))
#else
#define FLATE_INLINE inline
#endif

namespace flate {

using namespace huffman;

namespace {

constexpr unsigned kWordBits = sizeof(size_t) * 8;
static_assert(kWordBits == 32 || kWordBits == 64);

// The bit budget: a refill leaves at least kRefilled bits, and the bits each
// stretch between two refills takes must not exceed them.
constexpr unsigned kRefilled = kWordBits - 8;
static_assert(kMaxCodeBits <= kRefilled, "the look-up after a refill");
// A turn starts right after a refill, which leaves the whole word's bits in
// the buffer, those above the count being the ones the next refill puts
// there again. In 32 bits, look-ups that need no more come before the
// refill: the distance's root after the length, and the entry after two
// literals or a distance where they left the root's bits of the word
// (checked each time).
// A literal of the root takes at most the root's bits, so after those taken
// before the next refill (one in 32 bits, or two, three in 64) the next
// entry's root bits are in the buffer: its look-up need not wait for the
// refill.
static_assert((kWordBits == 64 ? 3 : 1) * kLiteralRootBits + kLiteralRootBits <= kRefilled);
static_assert(kWordBits != 32 || 2 * kLiteralRootBits <= kRefilled);
// In 64 bits: a whole match from one refill, and the next entry's root bits
// in the word the turn began with.
static_assert(kWordBits != 64 ||
              kMaxCodeBits + kMaxLengthExtraBits + kMaxCodeBits + kMaxDistanceExtraBits <= kRefilled);
static_assert(kWordBits != 64 ||
              kMaxCodeBits + kMaxLengthExtraBits + kMaxCodeBits + kMaxDistanceExtraBits + kLiteralRootBits <=
                  kWordBits);
// In 32 bits: a refill after the length; the distance's code and extra
// bits from the next, or, when they pass what it left, a refill between.
static_assert(kWordBits != 32 || kMaxCodeBits + kMaxLengthExtraBits <= kRefilled);
static_assert(kWordBits != 32 || kMaxCodeBits + kMaxLengthExtraBits + kDistanceRootBits <= kWordBits);
static_assert(kWordBits != 32 || (kMaxCodeBits <= kRefilled && kMaxDistanceExtraBits <= kRefilled));

// The margins: a refill reads a word and moves on at most a word less a
// byte. A turn refills once in 64 bits and up to three times in 32 (after
// the length, between a long distance's code and extra bits, after the
// distance); the first turn, unchecked, comes after the loop's first
// refill, so its last refill reads a word after kRefillsPerTurn moves.
constexpr size_t kRefillMove = sizeof(size_t) - 1;
constexpr size_t kRefillsPerTurn = kWordBits == 64 ? 1 : 3;
static_assert(DeflateDecoder::kFastInput >= kRefillsPerTurn * kRefillMove + sizeof(size_t));
// A turn writes three literals at most, or a match in words of up to 16
// whose last may pass its end by 15, after two words written whole.
constexpr size_t kCopyWord = 16;
static_assert(DeflateDecoder::kFastOutput >= kMaxMatch + kCopyWord - 1 && DeflateDecoder::kFastOutput >= 2 * kCopyWord);

inline size_t LoadWord(const uint8_t* p) {
  size_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The loop's state, handed back where it stops.
struct Fast {
  size_t bits;
  unsigned count;
  const uint8_t* in;
  uint8_t* out;
  size_t length, distance;  // a match that reaches back before this buffer
};

enum class Stop { Room, EndOfBlock, Bad, Far };

// Copies a match within the buffer in whole words, the last one past its
// end: the next step writes over the excess. Words of width bytes where the
// distance allows, else of 8; a distance of 1, 2 or 4 repeats a word made of
// its bytes; closer still, the first word is made a byte at a time and then
// repeats from a multiple of the distance.
template <size_t width>
FLATE_INLINE void CopyWords(uint8_t* to, size_t length, size_t distance) {
  const uint8_t* from = to - distance;
  uint8_t* const end = to + length;
  if (distance >= width) {
    std::memcpy(to, from, width);
    std::memcpy(to + width, from + width, width);
    to += 2 * width;
    from += 2 * width;
    while (to < end) {
      std::memcpy(to, from, width);
      to += width;
      from += width;
    }
    return;
  }
  if (distance >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + 8, from + 8, 8);
    to += 16;
    from += 16;
    while (to < end) {
      std::memcpy(to, from, 8);
      to += 8;
      from += 8;
    }
    return;
  }
  if ((distance & (distance - 1)) == 0 && distance <= 4) {
    uint32_t pattern;
    if (distance == 4) {
      std::memcpy(&pattern, from, 4);
    } else if (distance == 2) {
      uint16_t pair;
      std::memcpy(&pair, from, 2);
      pattern = pair * 0x00010001u;
    } else {
      pattern = *from * 0x01010101u;
    }
    uint8_t run[width];
    for (size_t i = 0; i < width; i += 4) std::memcpy(run + i, &pattern, 4);
    do {
      std::memcpy(to, run, width);
      to += width;
    } while (to < end);
    return;
  }
  for (size_t i = 0; i < 8; ++i) to[i] = from[i];
  size_t step = distance;
  while (step < 8) step += distance;
  to += 8;
  from = to - step;
  while (to < end) {
    std::memcpy(to, from, 8);
    to += 8;
    from += 8;
  }
}

// Each turn starts with at least kWordBits - 8 bits and the next entry
// looked up already. The room is checked after the look-ahead's refill, so
// the first turn, which the caller's room admits, runs unchecked.
template <size_t copy_width, bool extract>
FLATE_INLINE Stop DecodeLoop(Fast& f, const uint8_t* in_last, const uint8_t* out_last, const uint8_t* history,
                             const uint32_t* literals, const uint32_t* distances) {
  size_t bits = f.bits;
  unsigned count = f.count;
  const uint8_t* in = f.in;
  uint8_t* out = f.out;
  // Fills the buffer to at least kWordBits - 8 bits without a branch: the
  // byte only partly taken is loaded again next time, and its bits above
  // count are the same ones. Only count's low bits (below kWordBits) hold
  // the count: a whole entry is taken from it, the step's bits in its low
  // byte, and the rest falls above them.
  constexpr unsigned kLow = kWordBits - 1;
  auto refill = [&] {
    bits |= LoadWord(in) << (count & kLow);
    in += (~count & kLow) >> 3;
    count |= kWordBits - 8;
  };
  auto drop = [&](uint32_t entry) {
    bits >>= entry & kLow;
    count -= entry;
  };
  auto second = [&](const uint32_t* table, uint32_t entry, unsigned root_bits) {
    return table[Value(entry) + ((bits >> root_bits) & Mask(CodeBits(entry)))];
  };
  // After a literal of the literal/length alphabet, the next entry.
  auto after_literal = [&](uint32_t literal) {
    size_t index;
#ifdef FLATE_X86
    // BMI1's bit-field extract: one instruction where a shift and a mask
    // are two on the chain from one literal's look-up to the next. Its
    // control is the entry's bits 0-15: the step's bits, then the root's.
    // In asm, as this template has no target of its own for the builtin.
    if constexpr (extract) {
      const size_t control = literal;
      asm("bextr %2, %1, %0" : "=r"(index) : "rm"(bits), "r"(control) : "cc");
    } else
#endif
    {
      index = (bits >> (literal & kLow)) & Mask(kLiteralRootBits);
    }
    drop(literal);
    return literals[index];
  };
  Stop stop = Stop::Room;
  refill();
  uint32_t entry = literals[bits & Mask(kLiteralRootBits)];
  do {
    if (IsLiteral(entry)) {
      // A literal of the root takes at most its bits, so those of the next
      // entry are in the buffer already: its look-up need not wait for the
      // refill. With 64 bits, two more literals of the root fit.
      *out++ = static_cast<uint8_t>(entry >> 16);
      const uint32_t first = entry;
      entry = after_literal(entry);
      if (kWordBits == 32 && IsLiteral(entry)) {
        // Where two literals left the root's bits of the word the turn began
        // with, the look-up made before the refill holds.
        *out++ = static_cast<uint8_t>(entry >> 16);
        const unsigned taken = StepBits(first) + StepBits(entry);
        entry = after_literal(entry);
        refill();
        if (taken > kWordBits - kLiteralRootBits) entry = literals[bits & Mask(kLiteralRootBits)];
        continue;
      }
      if (kWordBits == 64 && IsLiteral(entry)) {
        *out++ = static_cast<uint8_t>(entry >> 16);
        entry = after_literal(entry);
        if (IsLiteral(entry)) {
          *out++ = static_cast<uint8_t>(entry >> 16);
          entry = after_literal(entry);
        }
      }
      refill();
      continue;
    }
    if (entry & kLink) {
      entry = second(literals, entry, kLiteralRootBits);
      if (IsLiteral(entry)) {
        drop(entry);
        *out++ = static_cast<uint8_t>(entry >> 16);
        refill();
        entry = literals[bits & Mask(kLiteralRootBits)];
        continue;
      }
    }
    if (!(entry & kBase)) {
      if (entry & kEnd) {
        drop(entry);
        stop = Stop::EndOfBlock;
      } else {
        stop = Stop::Bad;
      }
      break;
    }
    const size_t length = BaseValue(entry, bits);
    drop(entry);
    // In 32 bits the distance's root bits are in the word the turn began with.
    entry = distances[bits & Mask(kDistanceRootBits)];
    if (kWordBits == 32) refill();
    if (entry & kLink) entry = second(distances, entry, kDistanceRootBits);
    if (!(entry & kBase)) {
      stop = Stop::Bad;
      break;
    }
    size_t distance;
    unsigned taken;  // since the last refill
    if (kWordBits == 32 && StepBits(entry) > (count & kLow)) {
      // A long code with many extra bits: the code first, then the rest.
      const unsigned code = CodeBits(entry), extra = StepBits(entry) - code;
      bits >>= code;
      count -= code;
      refill();
      distance = Value(entry) + (bits & Mask(extra));
      bits >>= extra;
      count -= extra;
      taken = extra;
    } else {
      distance = BaseValue(entry, bits);
      taken = StepBits(entry);
      drop(entry);
    }
    entry = literals[bits & Mask(kLiteralRootBits)];
    refill();
    if (kWordBits == 32 && taken > kWordBits - kLiteralRootBits) entry = literals[bits & Mask(kLiteralRootBits)];
    if (distance > static_cast<size_t>(out - history)) {
      f.length = length;
      f.distance = distance;
      stop = Stop::Far;
      break;
    }
    CopyWords<copy_width>(out, length, distance);
    out += length;
  } while (in <= in_last && out <= out_last);
  f.bits = bits;
  f.count = count & kLow;
  f.in = in;
  f.out = out;
  return stop;
}

Stop Portable(Fast& f, const uint8_t* in_last, const uint8_t* out_last, const uint8_t* history,
              const uint32_t* literals, const uint32_t* distances) {
  return DecodeLoop<8, false>(f, in_last, out_last, history, literals, distances);
}

#ifdef FLATE_X86
// BMI2's shifts take their count from any register and leave the flags
// alone; BMI1 extracts a bit-field in one step; with SSE2, matches copy 16
// bytes at a time.
__attribute__((target("bmi,bmi2,sse2"))) Stop Bmi2(Fast& f, const uint8_t* in_last, const uint8_t* out_last,
                                                   const uint8_t* history, const uint32_t* literals,
                                                   const uint32_t* distances) {
  return DecodeLoop<16, true>(f, in_last, out_last, history, literals, distances);
}
#endif

using LoopFunction = Stop (*)(Fast&, const uint8_t*, const uint8_t*, const uint8_t*, const uint32_t*, const uint32_t*);

LoopFunction Best() {
#ifdef FLATE_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")) return Bmi2;
#endif
  return Portable;
}

}  // namespace

bool DeflateDecoder::HasFastestLoop() {
#ifdef FLATE_X86
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

void DeflateDecoder::FastCodes(Cursor& c) {
  static const LoopFunction best = Best();
  const LoopFunction loop = loop_ == Loop::Portable ? Portable : best;
  Fast f{bit_buffer_, bit_count_, c.in, c.out, 0, 0};
  [[maybe_unused]] const uint8_t* const first_in = c.in;
  const uint8_t* const in_last = c.in_end - kFastInput;
  const uint8_t* const out_last = c.out_end - kFastOutput;
  for (;;) {
    Stop stop = loop(f, in_last, out_last, c.history, literals_, distances_);
    if (stop == Stop::EndOfBlock) mode_ = final_ ? Mode::Done : Mode::Header;
    if (stop == Stop::Bad) Fail(Fault::CodeNotInTable);
    if (stop != Stop::Far) break;
    c.out = f.out;
    if (!CopyMatch(c, f.length, f.distance)) {
      Fail(Fault::DistanceTooFar);
      break;
    }
    f.out = c.out;
    if (f.in > in_last || f.out > out_last) break;
  }
  // Whole bytes in the buffer go back to the input for the careful path.
  // They are bytes this loop loaded, so the step back stays within the
  // call's input, for two reasons: the careful path ends every whole step
  // with fewer than 8 bits (it pulls a byte only while a step lacks bits,
  // and the step then takes more than the buffer held before that pull; a
  // dynamic header that took a word at a time gives its whole bytes back);
  // and a call begins with a whole byte held only when the last one ran out
  // of input inside a step, which, if it is a code, the first turn here
  // takes whole, and with it every bit held before the loop.
  FLATE_CHECK(f.count >> 3 <= static_cast<size_t>(f.in - first_in));
  f.in -= f.count >> 3;
  f.count &= 7;
  bit_buffer_ = f.bits & Mask(f.count);
  bit_count_ = f.count;
  c.in = f.in;
  c.out = f.out;
}

}  // namespace flate
