// The deflate decoder on hand-made streams at the edges of the format, each
// fed whole and a byte at a time into output buffers of one byte and of
// plenty, with the outcome written out. zlib holds it against generated
// streams in the fuzzer.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "deflate/deflate_decoder.h"
#include "tests/deflate/prefix_codes.h"

namespace {

using Status = flate::DeflateDecoder::Status;
using Fault = flate::DeflateDecoder::Fault;

// Writes a stream bit by bit, as RFC 1951 packs it: values from their lowest
// bit, prefix codes from their highest.
class BitWriter {
 public:
  void Bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) Bit((code >> i) & 1);
  }
  void Bytes(const std::string& bytes) {
    while (used_) Bit(0);
    for (char c : bytes) out_.push_back(c);
  }
  std::string Done() {
    while (used_) Bit(0);
    return out_;
  }

 private:
  void Bit(unsigned bit) {
    if (used_ == 0) out_.push_back(0);
    out_.back() = static_cast<char>(out_.back() | bit << used_);
    used_ = (used_ + 1) & 7;
  }
  std::string out_;
  unsigned used_ = 0;
};

using prefix_codes::Canonical;

// A fixed-code symbol (RFC 1951, 3.2.6).
void Fixed(BitWriter& w, unsigned symbol) {
  if (symbol < 144)
    w.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.Code(symbol - 256, 7);
  else
    w.Code(0xC0 + symbol - 280, 8);
}

// RFC 1951, 3.2.5: the first length and distance of each code.
constexpr unsigned kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

// A match in the fixed code.
void FixedMatch(BitWriter& w, unsigned length, unsigned distance) {
  unsigned l = 28;
  while (kLengthBase[l] > length) --l;
  Fixed(w, 257 + l);
  unsigned next = l == 28 ? 259 : kLengthBase[l + 1];
  w.Bits(length - kLengthBase[l], l == 28 ? 0 : std::bit_width(next - kLengthBase[l] - 1u));
  unsigned d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.Code(d, 5);
  unsigned dnext = d == 29 ? 32769 : kDistanceBase[d + 1];
  w.Bits(distance - kDistanceBase[d], std::bit_width(dnext - kDistanceBase[d] - 1u));
}

// What a match makes, a byte at a time as RFC 1951 defines it.
void Expand(std::string& out, unsigned length, unsigned distance) {
  while (length--) out += out[out.size() - distance];
}

// RFC 1951, 3.2.7: the order of the code length code's lengths.
constexpr unsigned kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Dynamic {
  std::vector<unsigned> literals;   // lengths of symbols 0.. (at least 257)
  std::vector<unsigned> distances;  // lengths of distance symbols 0..
  std::vector<uint32_t> lit_codes, dist_codes;
};

// A dynamic block's header giving every length literally (code length
// symbols 0..15, four bits each).
void DynamicHeader(BitWriter& w, Dynamic& d, bool final) {
  w.Bits(final, 1);
  w.Bits(2, 2);
  w.Bits(static_cast<uint32_t>(d.literals.size() - 257), 5);
  w.Bits(static_cast<uint32_t>(d.distances.size() - 1), 5);
  w.Bits(19 - 4, 4);
  for (unsigned symbol : kClOrder) w.Bits(symbol < 16 ? 4 : 0, 3);
  for (unsigned l : d.literals) w.Code(l, 4);
  for (unsigned l : d.distances) w.Code(l, 4);
  d.lit_codes = Canonical(d.literals);
  d.dist_codes = Canonical(d.distances);
}

void Symbol(BitWriter& w, const std::vector<unsigned>& lengths, const std::vector<uint32_t>& codes, unsigned s) {
  w.Code(codes[s], lengths[s]);
}

// Literal lengths: 'a' in 1 bit, 256 and 257 (length 3) in 2.
Dynamic OneDistanceCode(std::vector<unsigned> distances) {
  Dynamic d;
  d.literals.assign(258, 0);
  d.literals['a'] = 1;
  d.literals[256] = 2;
  d.literals[257] = 2;
  d.distances = std::move(distances);
  return d;
}

// Literal lengths past the literal root: 'a'-'l' in 1-12 bits, 'm' 13,
// 'n' 14, 257 (length 3) and the end 15.
Dynamic LongLiteralCodes(std::vector<unsigned> distances) {
  Dynamic d;
  d.literals.assign(258, 0);
  for (unsigned i = 0; i < 12; ++i) d.literals['a' + i] = i + 1;
  d.literals['m'] = 13, d.literals['n'] = 14, d.literals[257] = 15, d.literals[256] = 15;
  d.distances = std::move(distances);
  return d;
}

// 100 literals of LongLiteralCodes' longest codes, then the block's end.
void LongLiteralsToEnd(BitWriter& w, const Dynamic& d, std::string& out) {
  for (unsigned i = 0; i < 100; ++i) {
    const char ch = "nmnmlkmn"[i % 8];
    Symbol(w, d.literals, d.lit_codes, static_cast<uint8_t>(ch));
    out += ch;
  }
  Symbol(w, d.literals, d.lit_codes, 256);
}

std::string Stored(const std::string& bytes, bool final) {
  BitWriter w;
  w.Bits(final, 1);
  w.Bits(0, 2);
  uint32_t n = static_cast<uint32_t>(bytes.size());
  w.Bytes(std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
                      static_cast<char>((~n >> 8) & 0xFF)});
  w.Bytes(bytes);
  return w.Done();
}

std::string Pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

// 'a', then a match at distance 2 with one byte made.
std::string ReachBeforeTheStart() {
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(1, 2);
  Fixed(w, 'a');
  Fixed(w, 257);
  w.Code(1, 5);
  Fixed(w, 256);
  return w.Done();
}

struct Case {
  const char* name;
  std::string stream;
  Status status;              // after all of the stream is given
  std::string output;         // what comes out, also before a fault
  size_t used;                // input taken when it ends; the stream's size otherwise
  Fault fault = Fault::None;  // what a damaged stream was found to hold
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"EmptyStoredBlock", Stored("", true) + "XY", Status::End, "", 5});
  cases.push_back({"StoredBlocks", Stored("hello", false) + Stored(" world", true), Status::End, "hello world", 21});
  {
    std::string s = Stored("hello", true);
    s[3] ^= 1;  // the complement's low byte
    cases.push_back({"StoredComplementWrong", s, Status::Damaged, "", 0, Fault::StoredLength});
  }
  cases.push_back({"BlockType3", std::string(1, '\x07'), Status::Damaged, "", 0, Fault::BlockType});
  {
    // 'a', then 258 at distance 1, then the end; behind it a byte not taken.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, 285);
    w.Code(0, 5);
    Fixed(w, 256);
    std::string s = w.Done();
    cases.push_back({"Length258", s + "Z", Status::End, std::string(259, 'a'), s.size()});
    cases.push_back({"CutBeforeTheEnd", s.substr(0, s.size() - 1), Status::NeedInput, std::string(259, 'a'), 0});
  }
  {
    // 32768 bytes stored, then 3 from the first of them: code 29, 13 bits of 8191.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 257);
    w.Code(29, 5);
    w.Bits(8191, 13);
    Fixed(w, 256);
    std::string data = Pattern(32768);
    cases.push_back({"Distance32768", Stored(data, false) + w.Done(), Status::End, data + data.substr(0, 3), 0});
  }
  cases.push_back({"DistanceBeyondTheStart", ReachBeforeTheStart(), Status::Damaged, "a", 0, Fault::DistanceTooFar});
  {
    BitWriter w;  // 100 stored bytes, then distance 101
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 257);
    w.Code(13, 5);  // 97 + 6 bits
    w.Bits(4, 6);
    Fixed(w, 256);
    std::string data = Pattern(100);
    cases.push_back(
        {"DistanceBeyondTheWindow", Stored(data, false) + w.Done(), Status::Damaged, data, 0, Fault::DistanceTooFar});
  }
  for (unsigned symbol : {286u, 287u}) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, symbol);
    cases.push_back({symbol == 286 ? "FixedLength286" : "FixedLength287", w.Done() + "xx", Status::Damaged, "a", 0,
                     Fault::CodeNotInTable});
  }
  for (bool distance : {false, true}) {
    // The same faults as below, met at full speed.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    std::string out(40, 'q');
    for (char ch : out) Fixed(w, static_cast<uint8_t>(ch));
    if (distance) {
      Fixed(w, 257);
      w.Code(30, 5);
    } else {
      Fixed(w, 286);
    }
    cases.push_back({distance ? "FixedDistance30AtFullSpeed" : "FixedLength286AtFullSpeed",
                     w.Done() + std::string(20, 'x'), Status::Damaged, out, 0, Fault::CodeNotInTable});
  }
  for (unsigned code : {30u, 31u}) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, 257);
    w.Code(code, 5);
    cases.push_back({code == 30 ? "FixedDistance30" : "FixedDistance31", w.Done() + "xx", Status::Damaged, "a", 0,
                     Fault::CodeNotInTable});
  }
  {
    // One distance code in one bit, its other code unused.
    Dynamic d = OneDistanceCode({1});
    BitWriter w;
    DynamicHeader(w, d, true);
    Symbol(w, d.literals, d.lit_codes, 'a');
    Symbol(w, d.literals, d.lit_codes, 257);
    w.Code(0, 1);
    Symbol(w, d.literals, d.lit_codes, 256);
    cases.push_back({"SingleDistanceCode", w.Done(), Status::End, "aaaa", 0});
  }
  {
    Dynamic d = OneDistanceCode({1});  // the unused code of the one above
    BitWriter w;
    DynamicHeader(w, d, true);
    Symbol(w, d.literals, d.lit_codes, 'a');
    Symbol(w, d.literals, d.lit_codes, 257);
    w.Code(1, 1);
    cases.push_back(
        {"SingleDistanceCodeItsOtherCode", w.Done() + "xx", Status::Damaged, "a", 0, Fault::CodeNotInTable});
  }
  {
    Dynamic d = OneDistanceCode({0});  // no distance code: only literals may follow
    BitWriter w;
    DynamicHeader(w, d, true);
    Symbol(w, d.literals, d.lit_codes, 'a');
    Symbol(w, d.literals, d.lit_codes, 'a');
    Symbol(w, d.literals, d.lit_codes, 256);
    cases.push_back({"NoDistanceCodes", w.Done(), Status::End, "aa", 0});
  }
  {
    Dynamic d = OneDistanceCode({0});
    BitWriter w;
    DynamicHeader(w, d, true);
    Symbol(w, d.literals, d.lit_codes, 'a');
    Symbol(w, d.literals, d.lit_codes, 257);
    cases.push_back({"NoDistanceCodesButAMatch", w.Done() + "xx", Status::Damaged, "a", 0, Fault::CodeNotInTable});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals['b'] = 1;  // three codes of one bit
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"LiteralsOverSubscribed", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals[257] = 0;  // 'a' in 1 bit, 256 in 2: a code left free
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"LiteralsIncomplete", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  {
    Dynamic d = OneDistanceCode({1, 2});  // 0 in 1 bit, 1 in 2: a code left free
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"DistancesIncomplete", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals[256] = 0;
    d.literals['b'] = 2;
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"NoEndCode", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals.resize(287);  // 286 and 287 may not be declared
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"Declares287LiteralLengths", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  {
    Dynamic d = OneDistanceCode(std::vector<unsigned>(31, 5));
    d.distances[30] = 0;  // 30 may not be declared
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"Declares31Distances", w.Done() + "xxxx", Status::Damaged, "", 0, Fault::CodeLengths});
  }
  // Repeats in the code lengths: 18 in one bit, 16 in two, 1 and 2 in three.
  auto repeats_header = [](BitWriter& w, unsigned distances, std::vector<std::pair<unsigned, uint32_t>> items) {
    std::vector<unsigned> cl(19, 0);
    cl[18] = 1, cl[16] = 2, cl[1] = 3, cl[2] = 3;
    std::vector<uint32_t> codes = Canonical(cl);
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(0, 5);  // 257 literal/lengths
    w.Bits(distances - 1, 5);
    w.Bits(15, 4);  // all 19 code length lengths
    for (unsigned symbol : kClOrder) w.Bits(cl[symbol], 3);
    for (auto [symbol, extra] : items) {
      w.Code(codes[symbol], cl[symbol]);
      if (symbol == 18) w.Bits(extra, 7);
      if (symbol == 16) w.Bits(extra, 2);
    }
  };
  auto repeats = [&](std::vector<std::pair<unsigned, uint32_t>> items) {
    BitWriter w;
    repeats_header(w, 1, std::move(items));
    return w.Done() + "xxxx";
  };
  cases.push_back({"RepeatWithNothingBefore", repeats({{16, 0}}), Status::Damaged, "", 0, Fault::CodeLengths});
  // 138 + 117 zeros, two lengths of 1, then 1 three times more: 260 of 258.
  cases.push_back({"RepeatPastTheEnd", repeats({{18, 127}, {18, 106}, {1, 0}, {1, 0}, {16, 0}}), Status::Damaged, "", 0,
                   Fault::CodeLengths});
  {
    // 253 zeros, a 2, then 2 six times more from the last literal/lengths
    // on into the distances, and a last 2: four codes of two bits in each.
    BitWriter w;
    repeats_header(w, 4, {{18, 127}, {18, 104}, {2, 0}, {16, 3}, {2, 0}});
    // 253, 255, 254, then the end: 253 to 256 have the codes 00 to 11.
    for (uint32_t code : {0u, 2u, 1u, 3u}) w.Code(code, 2);
    std::string stream = w.Done();
    cases.push_back({"RepeatIntoTheDistances", stream + "xy", Status::End, "\xFD\xFF\xFE", stream.size()});
  }
  {
    // Enough input for the fast loop, to the block's end: a sentence, its
    // repeat, runs at distances under a word; then a stored block.
    BitWriter w;
    w.Bits(0, 1);
    w.Bits(1, 2);
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
    std::string out;
    const unsigned matches[][2] = {{45, 45}, {20, 1}, {30, 3}, {258, 7}, {100, 8}, {258, 290}, {3, 500}, {17, 9}};
    for (auto [length, distance] : matches) {
      for (char ch : sentence) Fixed(w, static_cast<uint8_t>(ch));
      out += sentence;
      FixedMatch(w, length, distance);
      Expand(out, length, distance);
    }
    for (char ch : sentence) Fixed(w, static_cast<uint8_t>(ch));
    out += sentence;
    Fixed(w, 256);
    w.Bits(1, 1);  // the stored block, its header right after the end code
    w.Bits(0, 2);
    w.Bytes(std::string("\x2d\x00\xd2\xff", 4) + sentence);
    cases.push_back({"FixedCodesAtFullSpeed", w.Done(), Status::End, out + sentence, 0});
  }
  {
    // Codes of 11 to 15 bits, past both roots, in a long enough block for
    // the fast loop: literals 'a'-'l' in 1-12 bits, 'm' 13, 'n' 14, 257 and
    // the end 15; distance 1 in 1 bit, symbols 1-13 in 2-14, 14 and 15 in 15.
    Dynamic d = LongLiteralCodes(std::vector<unsigned>(16, 0));
    for (unsigned i = 0; i < 14; ++i) d.distances[i] = i + 1;
    d.distances[14] = d.distances[15] = 15;
    BitWriter w;
    DynamicHeader(w, d, true);
    std::string out;
    for (unsigned i = 0; i < 200; ++i) {
      char ch = static_cast<char>('a' + (i * 5) % 14);
      Symbol(w, d.literals, d.lit_codes, static_cast<uint8_t>(ch));
      out += ch;
    }
    Symbol(w, d.literals, d.lit_codes, 257);  // 3 at 193 + 7
    Symbol(w, d.distances, d.dist_codes, 15);
    w.Bits(7, 6);
    Expand(out, 3, 200);
    Symbol(w, d.literals, d.lit_codes, 257);  // 3 at 129 + 2
    Symbol(w, d.distances, d.dist_codes, 14);
    w.Bits(2, 6);
    Expand(out, 3, 131);
    LongLiteralsToEnd(w, d, out);
    std::string stream = w.Done();
    cases.push_back({"LongCodesAtFullSpeed", stream + "xy", Status::End, out, stream.size()});
  }
  {
    // Far distances in codes past the distance root with 13 extra bits (23
    // in all), each followed by a long code, in the fast loop: distances 0-8
    // in 1-9 bits, 28 and 29 in 10.
    std::string data;
    for (unsigned i = 0; i < 32768; ++i) data += static_cast<char>(i * 7 + (i >> 8));
    Dynamic d = LongLiteralCodes(std::vector<unsigned>(30, 0));
    for (unsigned i = 0; i < 9; ++i) d.distances[i] = i + 1;
    d.distances[28] = d.distances[29] = 10;
    BitWriter w;
    DynamicHeader(w, d, true);
    std::string out = data;
    for (unsigned i = 0; i < 60; ++i) {
      const unsigned symbol = 28 + i % 2, extra = (i * 1237) % 8192;
      Symbol(w, d.literals, d.lit_codes, 257);
      Symbol(w, d.distances, d.dist_codes, symbol);
      w.Bits(extra, 13);
      Expand(out, 3, (symbol == 28 ? 16385 : 24577) + extra);
      for (unsigned j = 0; j < i % 3; ++j) {
        const char ch = "kjl"[(i + j) % 3];
        Symbol(w, d.literals, d.lit_codes, static_cast<uint8_t>(ch));
        out += ch;
      }
    }
    LongLiteralsToEnd(w, d, out);
    const std::string stream = Stored(data, false) + w.Done();
    cases.push_back({"FarLongDistanceCodesAtFullSpeed", stream + "xy", Status::End, out, stream.size()});
  }
  return cases;
}

struct Outcome {
  Status status;
  std::string output;
  size_t used;
  Fault fault;
};

// Feeds the stream in pieces of in_step bytes into output buffers of
// out_size bytes, each emptied once full, until the decoder ends or wants
// input there is not.
Outcome Decode(const std::string& stream, size_t in_step, size_t out_size, flate::DeflateDecoder::Loop loop) {
  flate::DeflateDecoder decoder(loop);
  std::vector<uint8_t> out(out_size);
  Outcome run{Status::NeedInput, "", 0, Fault::None};
  size_t at = 0;
  for (;;) {
    size_t n = std::min(in_step, stream.size() - run.used), used, before = at;
    run.status =
        decoder.Decode(reinterpret_cast<const uint8_t*>(stream.data()) + run.used, n, used, out.data(), out.size(), at);
    run.used += used;
    run.output.append(reinterpret_cast<const char*>(out.data()) + before, at - before);
    if (at == out.size()) at = 0;
    run.fault = decoder.fault();
    if (run.status == Status::End || run.status == Status::Damaged) return run;
    if (run.status == Status::NeedInput && run.used == stream.size()) return run;
  }
}

TEST(DeflateDecoder, HandMadeStreams) {
  for (const Case& c : Cases()) {
    for (size_t in_step : {size_t{1}, c.stream.size()}) {
      for (size_t out_size : {size_t{1}, size_t{300}, size_t{1} << 17}) {
        for (auto loop : {flate::DeflateDecoder::Loop::Fastest, flate::DeflateDecoder::Loop::Portable}) {
          SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(in_step) + " out " + std::to_string(out_size) +
                       (loop == flate::DeflateDecoder::Loop::Portable ? " portable" : ""));
          Outcome run = Decode(c.stream, in_step, out_size, loop);
          EXPECT_EQ(run.status, c.status);
          EXPECT_EQ(run.output, c.output);
          EXPECT_EQ(run.fault, c.fault);
          if (c.status == Status::End) {
            EXPECT_EQ(run.used, c.used ? c.used : c.stream.size());
          }
        }
      }
    }
  }
}

// A reset decoder takes the next stream as a new one wherever the last was
// left: inside a code, or with output a match of the next could reach.
TEST(DeflateDecoder, ResetForgetsTheStream) {
  BitWriter cut;  // a fixed block cut inside its second code
  cut.Bits(0, 1);
  cut.Bits(1, 2);
  Fixed(cut, 'a');
  Fixed(cut, 200);
  std::string cut_short = cut.Done().substr(0, 2);
  const struct {
    const char* name;
    std::string before, after;
    Status status;
    std::string output;
  } cases[] = {
      {"InsideACode", cut_short, Stored("hello", true), Status::End, "hello"},
      {"AfterOutput", Stored(Pattern(100), false), ReachBeforeTheStart(), Status::Damaged, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flate::DeflateDecoder decoder;
    std::vector<uint8_t> out(1 << 10);
    size_t used = 0, at = 0;
    ASSERT_EQ(decoder.Decode(reinterpret_cast<const uint8_t*>(c.before.data()), c.before.size(), used, out.data(),
                             out.size(), at),
              Status::NeedInput);
    decoder.Reset();
    at = 0;
    EXPECT_EQ(decoder.Decode(reinterpret_cast<const uint8_t*>(c.after.data()), c.after.size(), used, out.data(),
                             out.size(), at),
              c.status);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), at), c.output);
  }
}

}  // namespace
