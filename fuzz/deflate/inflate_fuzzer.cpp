// The engine's deflate decoder against zlib's inflate. The first byte picks
// the half:
//   even: the rest is a raw deflate stream, of any validity; both decoders
//         must give the same verdict (ended, damaged, cut short), the same
//         output and, when it ends, take the same input; when it is
//         damaged, ours must name the fault zlib's message names.
//   odd:  the rest chooses data and zlib's deflate settings; the decoder
//         must give the data back from what zlib wrote.
// Either way ours gets its input and output in pieces the input chooses; the
// first byte's second bit picks the portable inner loop over the fastest.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deflate/deflate_decoder.h"
#include "testkit/data_kinds.h"

namespace {

using Status = flate::DeflateDecoder::Status;
using Fault = flate::DeflateDecoder::Fault;
using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxOutput = 256u << 10;  // bounds what a stream of repeats makes; 8 windows

// Takes the next bytes of the input as numbers; 0 once it ends.
struct Reader {
  const uint8_t* data;
  size_t size;
  unsigned Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  unsigned Word() { return Byte() | Byte() << 8; }
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "inflate fuzzer: %s\n", what);
  std::abort();
}

struct Outcome {
  Status status = Status::NeedInput;
  Bytes output;
  size_t used = 0;
  Fault fault = Fault::None;
};

// Our name for what zlib's inflate.c and inftrees.c say of a raw stream.
Fault FaultOf(const char* message) {
  const struct {
    const char* message;
    Fault fault;
  } names[] = {
      {"invalid block type", Fault::BlockType},
      {"invalid stored block lengths", Fault::StoredLength},
      {"too many length or distance symbols", Fault::CodeLengths},
      {"invalid code lengths set", Fault::CodeLengths},
      {"invalid bit length repeat", Fault::CodeLengths},
      {"invalid code -- missing end-of-block", Fault::CodeLengths},
      {"invalid literal/lengths set", Fault::CodeLengths},
      {"invalid distances set", Fault::CodeLengths},
      {"invalid literal/length code", Fault::CodeNotInTable},
      {"invalid distance code", Fault::CodeNotInTable},
      {"invalid distance too far back", Fault::DistanceTooFar},
  };
  for (const auto& n : names)
    if (message && std::string(message) == n.message) return n.fault;
  Fail(message ? message : "zlib refused without a message");
}

// zlib's verdict on the whole stream at once, its output bounded.
Outcome Zlib(const Bytes& stream) {
  Outcome o;
  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) Fail("inflateInit2");
  o.output.resize(kMaxOutput);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = o.output.data();
  z.avail_out = static_cast<uInt>(o.output.size());
  int ret = inflate(&z, Z_NO_FLUSH);
  o.output.resize(o.output.size() - z.avail_out);
  o.used = stream.size() - z.avail_in;
  if (ret == Z_STREAM_END) {
    o.status = Status::End;
  } else if (ret == Z_DATA_ERROR) {
    o.status = Status::Damaged;
    o.fault = FaultOf(z.msg);
  } else if (ret == Z_MEM_ERROR) {
    Fail("zlib out of memory");
  } else {
    o.status = Status::NeedInput;
  }
  inflateEnd(&z);
  return o;
}

// Ours, in_step bytes of input at a time into buffers of out_size bytes,
// each filled up before it is emptied; stops at kMaxOutput, as zlib's does.
Outcome Ours(const Bytes& stream, size_t in_step, size_t out_size, flate::DeflateDecoder::Loop loop) {
  Outcome o;
  flate::DeflateDecoder decoder(loop);
  Bytes buffer(out_size);
  size_t at = 0;
  for (;;) {
    size_t n = stream.size() - o.used < in_step ? stream.size() - o.used : in_step;
    size_t room = kMaxOutput - o.output.size();
    size_t end = buffer.size() - at < room ? buffer.size() : at + room;
    size_t used, before = at;
    o.status = decoder.Decode(stream.data() + o.used, n, used, buffer.data(), end, at);
    if (used > n || at > end || at < before) Fail("took or made more than it had");
    o.used += used;
    o.output.insert(o.output.end(), buffer.begin() + before, buffer.begin() + at);
    o.fault = decoder.fault();
    if (o.status == Status::End || o.status == Status::Damaged) return o;
    if (o.output.size() == kMaxOutput) return o;
    if (at == buffer.size()) at = 0;
    if (o.status == Status::NeedInput) {
      if (used != n) Fail("wants input but left some");
      if (o.used == stream.size()) return o;
    }
  }
}

Bytes Deflate(const std::string& data, int level, int strategy, int window_bits, int mem_level) {
  z_stream z = {};
  if (deflateInit2(&z, level, Z_DEFLATED, -window_bits, mem_level, strategy) != Z_OK) Fail("deflateInit2");
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Fail("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  unsigned first = in.Byte();
  bool round_trip = first & 1;
  auto loop = first & 2 ? flate::DeflateDecoder::Loop::Portable : flate::DeflateDecoder::Loop::Fastest;
  size_t in_step = 1 + in.Word() % 4096;
  size_t out_size = 1 + in.Word() % 70000;
  if (!round_trip) {
    Bytes stream(in.data, in.data + in.size);
    Outcome theirs = Zlib(stream);
    Outcome ours = Ours(stream, in_step, out_size, loop);
    if (ours.output != theirs.output) Fail("different output");
    // Where the bound cut both short, the verdicts may part: zlib reads on
    // past codes that write nothing.
    if (ours.output.size() == kMaxOutput) return 0;
    if (ours.status != theirs.status) Fail("a different verdict");
    if (ours.status == Status::End && ours.used != theirs.used) Fail("took different input");
    if (ours.fault != theirs.fault) Fail("another fault named");
    return 0;
  }
  auto kind = static_cast<reference::DataKind>(in.Byte() % reference::kDataKinds);
  int level = static_cast<int>(in.Byte() % 10);
  int strategy = static_cast<int>(in.Byte() % 5);
  int window_bits = 9 + static_cast<int>(in.Byte() % 7);
  int mem_level = 1 + static_cast<int>(in.Byte() % 9);
  size_t n = (in.Word() | size_t{in.Byte()} << 16) % kMaxOutput;
  uint64_t seed = in.Word();
  std::string original = reference::MakeData(kind, n, seed);
  Bytes stream = Deflate(original, level, strategy, window_bits, mem_level);
  Outcome ours = Ours(stream, in_step, out_size, loop);
  if (ours.status != Status::End) Fail("zlib's stream did not end");
  if (ours.used != stream.size()) Fail("took other than zlib's stream");
  if (std::string(ours.output.begin(), ours.output.end()) != original) Fail("other data back");
  return 0;
}
