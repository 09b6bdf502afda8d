#include "deflate/deflate_decoder.h"

#include <cstring>

#include "deflate/deflate_format.h"

namespace flate {

using namespace huffman;

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bit buffer loads words as little-endian");

// What each step of the careful path pulls into the bit buffer (RFC 1951,
// 3.2.3, 3.2.4, 3.2.7).
constexpr unsigned kBlockHeaderBits = 3;    // BFINAL, BTYPE
constexpr unsigned kStoredLengthBits = 32;  // LEN, NLEN
constexpr unsigned kTableSizesBits = 14;    // HLIT, HDIST, HCLEN
constexpr unsigned kCodeLengthLengthBits = 3;

// The careful path pulls a byte only while the step at hand lacks bits, so
// the buffer holds at most the step's need and 7: that must fit a word.
constexpr unsigned kWordBits = sizeof(size_t) * 8;
constexpr bool PullFits(unsigned need) { return need + 7 <= kWordBits; }
static_assert(PullFits(kBlockHeaderBits));
static_assert(PullFits(kTableSizesBits));
static_assert(PullFits(kCodeLengthLengthBits));
static_assert(PullFits(kMaxCodeLengthCodeBits + kMaxRepeatExtraBits));
static_assert(PullFits(kMaxCodeBits + kMaxLengthExtraBits));  // a length and its extra bits
static_assert(PullFits(kMaxCodeBits) && PullFits(kMaxDistanceExtraBits));
// The stored length is pulled from a byte boundary: whole bytes fill the
// word exactly.
static_assert(kStoredLengthBits <= kWordBits && kStoredLengthBits % 8 == 0);
static_assert(kCodeLengthRootBits >= kMaxCodeLengthCodeBits, "the code length code is read by one look-up");
// A dynamic header's steps may also fill the buffer a word at a time, which
// leaves at least kWordBits - 8 bits: each step's need must fit that.
static_assert(kTableSizesBits <= kWordBits - 8 && kMaxCodeLengthCodeBits + kMaxRepeatExtraBits <= kWordBits - 8);

// RFC 1951, 3.2.7: the order of the code length code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline uint32_t Lookup(const uint32_t* table, unsigned root_bits, size_t bits) {
  uint32_t entry = table[bits & Mask(root_bits)];
  if (entry & kLink) entry = table[Value(entry) + ((bits >> root_bits) & Mask(CodeBits(entry)))];
  return entry;
}

// RFC 1951, 3.2.6.
struct FixedTables {
  uint32_t literals[kLiteralTableSize];
  uint32_t distances[kDistanceTableSize];
  FixedTables() {
    uint8_t lengths[kLiteralLengthSymbols];
    for (unsigned i = 0; i < kLiteralLengthSymbols; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    BuildTable(Alphabet::LiteralLength, lengths, kLiteralLengthSymbols, kLiteralRootBits, literals, kLiteralTableSize);
    for (unsigned i = 0; i < kDistanceSymbols; ++i) lengths[i] = 5;
    BuildTable(Alphabet::Distance, lengths, kDistanceSymbols, kDistanceRootBits, distances, kDistanceTableSize);
  }
};

const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

}  // namespace

DeflateDecoder::DeflateDecoder(Loop loop) : loop_(loop) { Fixed(); }

// Every field a stream moves on from its start; the tables and lengths_
// are written before a block reads them.
void DeflateDecoder::Reset() {
  mode_ = Mode::Header;
  fault_ = Fault::None;
  final_ = false;
  bit_buffer_ = 0;
  bit_count_ = 0;
  literals_ = distances_ = nullptr;
  stored_left_ = 0;
  literal_count_ = distance_count_ = length_count_ = lengths_read_ = 0;
  match_length_ = match_distance_ = 0;
  distance_extra_ = 0;
  window_.Clear();
}

// The slow path takes bytes one at a time and only as a step needs them, so
// it never holds a whole byte it did not need: a stream's end gives back
// exactly the bytes behind it.
#define PULL_OR(c, what)                                         \
  do {                                                           \
    if ((c).in == (c).in_end) return what;                       \
    bit_buffer_ |= static_cast<size_t>(*(c).in++) << bit_count_; \
    bit_count_ += 8;                                             \
  } while (0)

DeflateDecoder::Status DeflateDecoder::Decode(const uint8_t* in, size_t in_size, size_t& in_used, uint8_t* out,
                                              size_t out_size, size_t& out_at) {
  Cursor c{in, in, in + in_size, out + out_at, out + out_size, out + out_at, out};
  Status status = Run(c);
  if (status == Status::End) {
    // Whole bytes still in the bit buffer lie behind the stream.
    size_t back = bit_count_ >> 3;
    if (back > static_cast<size_t>(c.in - c.in_begin)) back = static_cast<size_t>(c.in - c.in_begin);
    c.in -= back;
    bit_count_ -= static_cast<unsigned>(back * 8);
    bit_buffer_ &= Mask(bit_count_);
  }
  in_used = static_cast<size_t>(c.in - in);
  if (status == Status::NeedInput || status == Status::OutputFull) window_.Append(c.out_begin, c.made());
  out_at = static_cast<size_t>(c.out - out);
  return status;
}

DeflateDecoder::Status DeflateDecoder::Run(Cursor& c) {
  for (;;) {
    switch (mode_) {
      case Mode::Header: {
        while (bit_count_ < kBlockHeaderBits) PULL_OR(c, Status::NeedInput);
        final_ = bit_buffer_ & 1;
        unsigned type = (bit_buffer_ >> 1) & 3;
        bit_buffer_ >>= kBlockHeaderBits;
        bit_count_ -= kBlockHeaderBits;
        if (type == 0) {
          bit_buffer_ >>= bit_count_ & 7;  // a stored block starts on a byte
          bit_count_ -= bit_count_ & 7;
          mode_ = Mode::StoredLength;
        } else if (type == 1) {
          literals_ = Fixed().literals;
          distances_ = Fixed().distances;
          mode_ = Mode::Codes;
        } else if (type == 2) {
          mode_ = Mode::TableSizes;
        } else {
          Fail(Fault::BlockType);
        }
        break;
      }
      case Mode::StoredLength: {
        while (bit_count_ < kStoredLengthBits) PULL_OR(c, Status::NeedInput);
        size_t length = bit_buffer_ & 0xFFFF;
        size_t complement = (bit_buffer_ >> 16) & 0xFFFF;
        bit_buffer_ = (bit_buffer_ >> 16) >> 16;  // in two steps: one of 32 is undefined on a 32-bit word
        bit_count_ -= kStoredLengthBits;
        if (length != (~complement & 0xFFFF)) {
          Fail(Fault::StoredLength);
          break;
        }
        stored_left_ = length;
        mode_ = Mode::StoredCopy;
        break;
      }
      case Mode::StoredCopy: {
        while (stored_left_ > 0 && bit_count_ >= 8) {
          if (c.out == c.out_end) return Status::OutputFull;
          *c.out++ = static_cast<uint8_t>(bit_buffer_);
          bit_buffer_ >>= 8;
          bit_count_ -= 8;
          --stored_left_;
        }
        size_t n = stored_left_;
        if (n > c.in_left()) n = c.in_left();
        if (n > c.out_left()) n = c.out_left();
        if (n) std::memcpy(c.out, c.in, n);
        c.out += n;
        c.in += n;
        stored_left_ -= n;
        if (stored_left_ > 0) return c.out == c.out_end ? Status::OutputFull : Status::NeedInput;
        mode_ = final_ ? Mode::Done : Mode::Header;
        break;
      }
      case Mode::TableSizes:
      case Mode::CodeLengthLengths:
      case Mode::CodeLengths:
        if (!ReadTables(c)) return Status::NeedInput;
        break;
      case Mode::Codes: {
        if (c.in_left() >= kFastInput && c.out_left() >= kFastOutput) {
          FastCodes(c);
          break;
        }
        // The room only shrinks within a call: literals follow one another
        // here, the cursor in locals (a byte store may alias the members),
        // until a code that is none.
        const uint32_t* const literals = literals_;
        const uint8_t* const in_end = c.in_end;
        uint8_t* const out_end = c.out_end;
        size_t buffer = bit_buffer_;
        unsigned count = bit_count_;
        const uint8_t* in = c.in;
        uint8_t* out = c.out;
        auto keep = [&] {
          bit_buffer_ = buffer;
          bit_count_ = count;
          c.in = in;
          c.out = out;
        };
        uint32_t entry;
        for (;;) {
          if (out == out_end) {
            keep();
            return Status::OutputFull;
          }
          // A length waits for its extra bits too: each entry names every bit its step takes.
          for (;;) {
            entry = Lookup(literals, kLiteralRootBits, buffer);
            if (StepBits(entry) <= count) break;
            if (in == in_end) {
              keep();
              return Status::NeedInput;
            }
            buffer |= static_cast<size_t>(*in++) << count;
            count += 8;
          }
          if (!IsLiteral(entry)) break;
          *out++ = static_cast<uint8_t>(Value(entry));
          buffer >>= StepBits(entry);
          count -= StepBits(entry);
        }
        keep();
        if (entry & kBase) {
          match_length_ = BaseValue(entry, bit_buffer_);
          mode_ = Mode::Distance;
        } else if (entry & kEnd) {
          mode_ = final_ ? Mode::Done : Mode::Header;
        } else {
          Fail(Fault::CodeNotInTable);
          break;
        }
        bit_buffer_ >>= StepBits(entry);
        bit_count_ -= StepBits(entry);
        break;
      }
      case Mode::Distance: {
        // The code, then its extra bits: the two together may pass what a
        // 32-bit buffer holds beside a pulled byte.
        uint32_t entry;
        for (;;) {
          entry = Lookup(distances_, kDistanceRootBits, bit_buffer_);
          if (((entry & kBase) ? CodeBits(entry) : StepBits(entry)) <= bit_count_) break;
          PULL_OR(c, Status::NeedInput);
        }
        if (!(entry & kBase)) {
          Fail(Fault::CodeNotInTable);
          break;
        }
        bit_buffer_ >>= CodeBits(entry);
        bit_count_ -= CodeBits(entry);
        match_distance_ = Value(entry);
        distance_extra_ = StepBits(entry) - CodeBits(entry);
        mode_ = Mode::DistanceExtra;
        break;
      }
      case Mode::DistanceExtra:
        while (bit_count_ < distance_extra_) PULL_OR(c, Status::NeedInput);
        match_distance_ += bit_buffer_ & Mask(distance_extra_);
        bit_buffer_ >>= distance_extra_;
        bit_count_ -= distance_extra_;
        mode_ = Mode::Copy;
        break;
      case Mode::Copy: {
        if (c.out == c.out_end) return Status::OutputFull;
        size_t n = match_length_ < c.out_left() ? match_length_ : c.out_left();
        if (!CopyMatch(c, n, match_distance_)) {
          Fail(Fault::DistanceTooFar);
          break;
        }
        match_length_ -= n;
        if (match_length_ == 0) mode_ = Mode::Codes;
        break;
      }
      case Mode::Done:
        return Status::End;
      case Mode::Bad:
        return Status::Damaged;
    }
  }
}

// With a word of input left, the header's steps take a whole word at once
// (the byte only partly taken is loaded again next time, its bits the same);
// the bytes taken beyond the header go back at its end. Closer to the
// input's end, a byte at a time, as the other steps take it.
#define FILL_OR(what)                                      \
  do {                                                     \
    if (static_cast<size_t>(end - in) >= sizeof(size_t)) { \
      size_t word;                                         \
      std::memcpy(&word, in, sizeof word);                 \
      buffer |= word << count;                             \
      in += (sizeof(size_t) * 8 - 1 - count) >> 3;         \
      count |= sizeof(size_t) * 8 - 8;                     \
    } else if (in == end) {                                \
      save();                                              \
      return what;                                         \
    } else {                                               \
      buffer |= static_cast<size_t>(*in++) << count;       \
      count += 8;                                          \
    }                                                      \
  } while (0)

// The dynamic block's header (RFC 1951, 3.2.7), step by step. The bit
// cursor and the count of lengths read live in locals until a step returns:
// the byte stores of the lengths could alias the members, which the
// compiler would load again after each.
bool DeflateDecoder::ReadTables(Cursor& c) {
  size_t buffer = bit_buffer_;
  unsigned count = bit_count_;
  const uint8_t* in = c.in;
  const uint8_t* const end = c.in_end;
  unsigned read = lengths_read_;
  uint8_t* const lengths = lengths_;
  auto save = [&] {
    bit_buffer_ = buffer;
    bit_count_ = count;
    c.in = in;
    lengths_read_ = read;
  };
  auto fail = [&] {
    save();
    Fail(Fault::CodeLengths);
    return true;
  };
  if (mode_ == Mode::TableSizes) {
    while (count < kTableSizesBits) FILL_OR(false);
    literal_count_ = static_cast<unsigned>(buffer & 31) + 257;
    distance_count_ = static_cast<unsigned>((buffer >> 5) & 31) + 1;
    length_count_ = static_cast<unsigned>((buffer >> 10) & 15) + 4;
    buffer >>= kTableSizesBits;
    count -= kTableSizesBits;
    if (literal_count_ > kDynamicLiteralLengthSymbols || distance_count_ > kDynamicDistanceSymbols) return fail();
    read = 0;
    mode_ = Mode::CodeLengthLengths;
  }
  if (mode_ == Mode::CodeLengthLengths) {
    const unsigned length_count = length_count_;
    while (read < length_count) {
      while (count < kCodeLengthLengthBits) FILL_OR(false);
      lengths[kCodeLengthOrder[read++]] = static_cast<uint8_t>(buffer & Mask(kCodeLengthLengthBits));
      buffer >>= kCodeLengthLengthBits;
      count -= kCodeLengthLengthBits;
    }
    while (read < kCodeLengthSymbols) lengths[kCodeLengthOrder[read++]] = 0;
    if (!BuildTable(Alphabet::CodeLength, lengths, kCodeLengthSymbols, kCodeLengthRootBits, code_length_table_,
                    kCodeLengthTableSize))
      return fail();
    read = 0;
    mode_ = Mode::CodeLengths;
  }
  const unsigned literal_count = literal_count_;
  const unsigned total = literal_count + distance_count_;
  const uint32_t* const code_lengths = code_length_table_;
  while (read < total) {
    uint32_t entry;
    for (;;) {
      entry = code_lengths[buffer & Mask(kCodeLengthRootBits)];
      if (StepBits(entry) <= count) break;
      FILL_OR(false);
    }
    unsigned bits = StepBits(entry);
    unsigned symbol = Value(entry);
    if (symbol < 16) {
      lengths[read++] = static_cast<uint8_t>(symbol);
      buffer >>= bits;
      count -= bits;
      continue;
    }
    unsigned extra = symbol == 16 ? 2 : symbol == 17 ? 3 : kMaxRepeatExtraBits;
    while (count < bits + extra) FILL_OR(false);
    unsigned repeat = (symbol == 18 ? 11 : 3) + static_cast<unsigned>((buffer >> bits) & Mask(extra));
    buffer >>= bits + extra;
    count -= bits + extra;
    if ((symbol == 16 && read == 0) || repeat > total - read) return fail();
    uint8_t value = symbol == 16 ? lengths[read - 1] : 0;
    std::memset(lengths + read, value, repeat);
    read += repeat;
  }
  // Whole bytes taken beyond the header go back: the other steps hold none.
  size_t back = count >> 3;
  if (back > static_cast<size_t>(in - c.in_begin)) back = static_cast<size_t>(in - c.in_begin);
  in -= back;
  count -= static_cast<unsigned>(back * 8);
  buffer &= Mask(count);
  save();
  if (lengths[256] == 0 ||  // no end of block
      !BuildTable(Alphabet::LiteralLength, lengths, literal_count, kLiteralRootBits, literal_table_,
                  kLiteralTableSize) ||
      !BuildTable(Alphabet::Distance, lengths + literal_count, distance_count_, kDistanceRootBits, distance_table_,
                  kDistanceTableSize)) {
    Fail(Fault::CodeLengths);
    return true;
  }
  literals_ = literal_table_;
  distances_ = distance_table_;
  mode_ = Mode::Codes;
  return true;
}

#undef FILL_OR
#undef PULL_OR

// Copies n bytes of a match; the part before this call's output comes from
// the window. False when the distance reaches before the stream's start.
bool DeflateDecoder::CopyMatch(Cursor& c, size_t n, size_t distance) {
  size_t made = c.made();
  if (distance > made) {
    size_t back = distance - made;
    if (back > window_.size()) return false;
    size_t take = n < back ? n : back;
    window_.CopyFrom(back, c.out, take);
    c.out += take;
    n -= take;
  }
  const uint8_t* source = c.out - distance;
  if (n <= distance) {
    std::memcpy(c.out, source, n);
    c.out += n;
  } else {
    while (n--) *c.out++ = *source++;  // overlapping: each byte may be one just made
  }
  return true;
}

}  // namespace flate
