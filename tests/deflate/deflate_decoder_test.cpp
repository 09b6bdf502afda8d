// The deflate decoder on hand-made streams at the edges of the format, each
// fed whole and a byte at a time into output buffers of one byte and of
// plenty, with the outcome written out. zlib holds it against generated
// streams in the fuzzer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "deflate/deflate_decoder.h"

namespace {

using Status = flate::DeflateDecoder::Status;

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

// The canonical codes of a set of code lengths (RFC 1951, 3.2.2), as an
// encoder makes them.
std::vector<uint32_t> Canonical(const std::vector<unsigned>& lengths) {
  unsigned count[16] = {}, next[16] = {};
  for (unsigned l : lengths) ++count[l];
  count[0] = 0;
  for (unsigned bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  return codes;
}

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

struct Case {
  const char* name;
  std::string stream;
  Status status;       // after all of the stream is given
  std::string output;  // what comes out, also before a fault
  size_t used;         // input taken when it ends; the stream's size otherwise
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"EmptyStoredBlock", Stored("", true) + "XY", Status::End, "", 5});
  cases.push_back({"StoredBlocks", Stored("hello", false) + Stored(" world", true), Status::End, "hello world", 21});
  {
    std::string s = Stored("hello", true);
    s[3] ^= 1;  // the complement's low byte
    cases.push_back({"StoredComplementWrong", s, Status::Damaged, "", 0});
  }
  cases.push_back({"BlockType3", std::string(1, '\x07'), Status::Damaged, "", 0});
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
  {
    BitWriter w;  // 'a', then distance 2 with one byte made
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, 257);
    w.Code(1, 5);
    Fixed(w, 256);
    cases.push_back({"DistanceBeyondTheStart", w.Done(), Status::Damaged, "a", 0});
  }
  {
    BitWriter w;  // 100 stored bytes, then distance 101
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 257);
    w.Code(13, 5);  // 97 + 6 bits
    w.Bits(4, 6);
    Fixed(w, 256);
    std::string data = Pattern(100);
    cases.push_back({"DistanceBeyondTheWindow", Stored(data, false) + w.Done(), Status::Damaged, data, 0});
  }
  for (unsigned symbol : {286u, 287u}) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, symbol);
    cases.push_back({symbol == 286 ? "FixedLength286" : "FixedLength287", w.Done() + "xx", Status::Damaged, "a", 0});
  }
  for (unsigned code : {30u, 31u}) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    Fixed(w, 'a');
    Fixed(w, 257);
    w.Code(code, 5);
    cases.push_back({code == 30 ? "FixedDistance30" : "FixedDistance31", w.Done() + "xx", Status::Damaged, "a", 0});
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
    cases.push_back({"SingleDistanceCodeItsOtherCode", w.Done() + "xx", Status::Damaged, "a", 0});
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
    cases.push_back({"NoDistanceCodesButAMatch", w.Done() + "xx", Status::Damaged, "a", 0});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals['b'] = 1;  // three codes of one bit
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"LiteralsOverSubscribed", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals[257] = 0;  // 'a' in 1 bit, 256 in 2: a code left free
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"LiteralsIncomplete", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  {
    Dynamic d = OneDistanceCode({1, 2});  // 0 in 1 bit, 1 in 2: a code left free
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"DistancesIncomplete", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals[256] = 0;
    d.literals['b'] = 2;
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"NoEndCode", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  {
    Dynamic d = OneDistanceCode({1, 1});
    d.literals.resize(287);  // 286 and 287 may not be declared
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"Declares287LiteralLengths", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  {
    Dynamic d = OneDistanceCode(std::vector<unsigned>(31, 5));
    d.distances[30] = 0;  // 30 may not be declared
    BitWriter w;
    DynamicHeader(w, d, true);
    cases.push_back({"Declares31Distances", w.Done() + "xxxx", Status::Damaged, "", 0});
  }
  // Repeats in the code lengths: 18 in one bit, 16 in two, 1 and 2 in three.
  auto repeats = [](std::vector<std::pair<unsigned, uint32_t>> items) {
    std::vector<unsigned> cl(19, 0);
    cl[18] = 1, cl[16] = 2, cl[1] = 3, cl[2] = 3;
    std::vector<uint32_t> codes = Canonical(cl);
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(0, 5);   // 257 literal/lengths
    w.Bits(0, 5);   // 1 distance
    w.Bits(15, 4);  // all 19 code length lengths
    for (unsigned symbol : kClOrder) w.Bits(cl[symbol], 3);
    for (auto [symbol, extra] : items) {
      w.Code(codes[symbol], cl[symbol]);
      if (symbol == 18) w.Bits(extra, 7);
      if (symbol == 16) w.Bits(extra, 2);
    }
    return w.Done() + "xxxx";
  };
  cases.push_back({"RepeatWithNothingBefore", repeats({{16, 0}}), Status::Damaged, "", 0});
  // 138 + 117 zeros, two lengths of 1, then 1 three times more: 260 of 258.
  cases.push_back(
      {"RepeatPastTheEnd", repeats({{18, 127}, {18, 106}, {1, 0}, {1, 0}, {16, 0}}), Status::Damaged, "", 0});
  return cases;
}

struct Outcome {
  Status status;
  std::string output;
  size_t used;
};

// Feeds the stream in pieces of in_step bytes into output buffers of
// out_size bytes, each emptied once full, until the decoder ends or wants
// input there is not.
Outcome Decode(const std::string& stream, size_t in_step, size_t out_size) {
  flate::DeflateDecoder decoder;
  std::vector<uint8_t> out(out_size);
  Outcome run{Status::NeedInput, "", 0};
  size_t at = 0;
  for (;;) {
    size_t n = std::min(in_step, stream.size() - run.used), used, before = at;
    run.status =
        decoder.Decode(reinterpret_cast<const uint8_t*>(stream.data()) + run.used, n, used, out.data(), out.size(), at);
    run.used += used;
    run.output.append(reinterpret_cast<const char*>(out.data()) + before, at - before);
    if (at == out.size()) at = 0;
    if (run.status == Status::End || run.status == Status::Damaged) return run;
    if (run.status == Status::NeedInput && run.used == stream.size()) return run;
  }
}

TEST(DeflateDecoder, HandMadeStreams) {
  for (const Case& c : Cases()) {
    for (size_t in_step : {size_t{1}, c.stream.size()}) {
      for (size_t out_size : {size_t{1}, size_t{1} << 17}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(in_step) + " out " + std::to_string(out_size));
        Outcome run = Decode(c.stream, in_step, out_size);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, c.output);
        if (c.status == Status::End) {
          EXPECT_EQ(run.used, c.used ? c.used : c.stream.size());
        }
      }
    }
  }
}

}  // namespace
