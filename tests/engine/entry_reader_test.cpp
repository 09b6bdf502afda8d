// One entry's decoding against sinks that take or refuse its bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "engine/entry_reader.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/limited_sink.h"
#include "tests/engine/written_entries.h"
#include "zip/byte_source.h"

namespace {

TEST(EntryReader, ARefusedWriteIsAWriteFault) {
  Bytes zip = Fixture("deflated.zip");
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  ASSERT_EQ(dir.entries.size(), 2u);
  zipfmt::EntryData data;
  ASSERT_EQ(zipfmt::LocateEntryData(source, dir, dir.entries[0], data), "");

  LimitedSink full(100);
  zipfmt::EntryResult refused = zipfmt::DecodeEntry(source, dir.entries[0], data, nullptr, full, nullptr);
  EXPECT_EQ(refused.fault, zipfmt::EntryFault::Write);

  LimitedSink roomy(1 << 20);
  zipfmt::EntryResult taken = zipfmt::DecodeEntry(source, dir.entries[0], data, nullptr, roomy, nullptr);
  EXPECT_EQ(taken.fault, zipfmt::EntryFault::None) << taken.detail;
  EXPECT_EQ(roomy.taken, kDeflated);
  EXPECT_EQ(taken.crc_found, dir.entries[0].crc32);
}

// Bytes of their own for each seed, unlike any other seed's.
Bytes Noise(size_t n, uint32_t seed) {
  Bytes out(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

// Text-like bytes that deflate into long matches.
Bytes Lines(size_t n, uint32_t seed) {
  Bytes out;
  while (out.size() < n) out += "line " + std::to_string(seed) + " of " + std::to_string(out.size() % 977) + "\n";
  out.resize(n);
  return out;
}

// One thread's buffers serve entry after entry: large ones first, so that
// every later, smaller entry lands in buffers holding an earlier one's bytes.
TEST(EntryReader, OneScratchLeavesNoByteOfAnEntryInTheNext) {
  std::vector<reference::EntrySpec> specs;
  std::vector<Bytes> expected;
  auto add = [&](const Bytes& data, bool deflate) {
    specs.push_back(Entry(std::string("e").append(std::to_string(specs.size())), data, deflate));
    expected.push_back(data);
  };
  add(Noise(700000, 1), false);
  add(Lines(300000, 2), true);
  add(Noise(200000, 3), true);
  uint32_t seed = 10;
  for (size_t n : {0u, 1u, 100u, 65535u, 65536u, 65537u, 70000u, 524288u, 524289u, 3u}) {
    add(Noise(n, seed++), false);
    add(Lines(n, seed++), true);
    add(Noise(n, seed++), true);
  }
  Bytes zip = reference::WriteZip(specs);
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  ASSERT_EQ(dir.entries.size(), expected.size());
  zipfmt::EntryScratch scratch;
  for (size_t i = 0; i < expected.size(); ++i) {
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(source, dir, dir.entries[i], data), "") << i;
    LimitedSink sink(1 << 30);
    zipfmt::EntryResult result = zipfmt::DecodeEntry(source, dir.entries[i], data, nullptr, sink, nullptr, &scratch);
    EXPECT_EQ(result.fault, zipfmt::EntryFault::None) << i << ": " << result.detail;
    EXPECT_TRUE(sink.taken == expected[i]) << i << ": " << sink.taken.size() << " of " << expected[i].size();
  }
}

// zlib's raw deflate with a preset dictionary: a stream whose matches reach
// back before its own first byte.
Bytes DeflateAgainst(const Bytes& dictionary, const Bytes& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  EXPECT_EQ(
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size())),
      Z_OK);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A reused decoder's window still held the earlier entry's bytes, just
// where a match before the later stream's start would find them: the later
// entry is damaged, and none of its bytes reach the sink. The earlier entry
// spans two output chunks, so that its first one went into the window.
TEST(EntryReader, AMatchBeforeTheStreamNeverFindsAnEarlierEntrysBytes) {
  const Bytes earlier = Lines(100000, 7);
  const Bytes later = earlier.substr(40000, 3000);
  Bytes stream = DeflateAgainst(earlier.substr(32768, 32768), later);
  ASSERT_LT(stream.size(), 100u);  // matches into the dictionary, not literals
  Bytes zip = reference::WriteZip({Entry("earlier", earlier), Entry("later", stream, false)});
  // The stored entry becomes a deflated one of later's size and CRC.
  uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(later.data()), static_cast<uInt>(later.size())));
  for (size_t at : {LocalHeader(zip, 1) + 8, CentralHeader(zip, 1) + 10}) zip[at] = 8;
  for (size_t at : {LocalHeader(zip, 1) + 14, CentralHeader(zip, 1) + 16}) Put32(zip, at, crc);
  for (size_t at : {LocalHeader(zip, 1) + 22, CentralHeader(zip, 1) + 24})
    Put32(zip, at, static_cast<uint32_t>(later.size()));

  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  ASSERT_EQ(dir.entries.size(), 2u);
  zipfmt::EntryScratch scratch;
  const Bytes want[] = {earlier, ""};
  const zipfmt::EntryFault fault[] = {zipfmt::EntryFault::None, zipfmt::EntryFault::Damaged};
  for (size_t i = 0; i < 2; ++i) {
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(source, dir, dir.entries[i], data), "") << i;
    LimitedSink sink(1 << 20);
    zipfmt::EntryResult result = zipfmt::DecodeEntry(source, dir.entries[i], data, nullptr, sink, nullptr, &scratch);
    EXPECT_EQ(result.fault, fault[i]) << i << ": " << result.detail;
    EXPECT_TRUE(sink.taken == want[i]) << i << ": " << sink.taken.size() << " bytes";
  }
}

// zlib's verdict on a raw stream: its message, or "" when the stream ends.
std::string ZlibVerdict(const Bytes& stream) {
  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) return "inflateInit2";
  std::string out(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int ret = inflate(&z, Z_NO_FLUSH);
  std::string verdict = ret == Z_STREAM_END ? "" : ret == Z_DATA_ERROR && z.msg ? z.msg : "cut short";
  inflateEnd(&z);
  return verdict;
}

// One stream per fault, each damaged one way; the engine's words for it,
// which its messages and the installer's box of files not extracted carry.
// The streams behind a fault have 20 bytes more, so that it is met in the
// decoder's fast loop; its careful path meets the same in its own test.
TEST(EntryReader, EachFaultNamesItsReason) {
  const Bytes pad(20, '\0');
  const Bytes hello_world = reference::Deflate("hello world", {});
  struct Case {
    const char* name;
    Bytes data;    // declared: the CRC and the size
    Bytes stream;  // the entry's deflate stream
    const char* zlib;
    const char* detail;
    size_t declared_size = 0;  // when not 0, in place of data's
    bool wrong_crc = false;
  } cases[] = {
      {"a block of type 3", "x", Bytes("\x07", 1), "invalid block type",
       "the compressed data is damaged (a block of an invalid type)"},
      {"a stored block's complement wrong", "hello", Bytes("\x01\x05\x00\xfb\xff", 5) + "hello",
       "invalid stored block lengths", "the compressed data is damaged (a stored block's length fails its check)"},
      // A dynamic block whose code length code gives four symbols one bit each.
      {"code lengths over-subscribed", "x", Bytes("\x05\x00\x92\x04\x00\x00\x00\x00", 8), "invalid code lengths set",
       "the compressed data is damaged (a block's code lengths make no valid code)"},
      // Fixed codes: 'a', then the literal/length 286, which means nothing.
      {"a code its block does not define", "aa", Bytes("\x4b\x1c\x03", 3) + pad, "invalid literal/length code",
       "the compressed data is damaged (a code its block does not define)"},
      // Fixed codes: 'a', then a match of 3 at distance 2.
      {"a distance before the start", "aaaa", Bytes("\x4b\x04\x42", 3) + pad, "invalid distance too far back",
       "the compressed data is damaged (a distance reaches before the start of the file)"},
      {"the stream cut short", "hello world", hello_world.substr(0, hello_world.size() - 2), "cut short",
       "the compressed data is cut short"},
      {"more data than declared", "hello", hello_world, "", "the entry holds more data than its declared size"},
      // The stream whole and with the declared CRC: the size is wrong.
      {"less data than declared", "hello world", hello_world, "", "the entry holds less data than its declared size",
       12},
      // Fixed codes: 'a' and a match of 12 at distance 1, whose one extra
      // bit has turned 0: 12 bytes where 13 were deflated (the stream of a
      // texture with one bit flipped, which was reported as less data).
      {"a match's length changed", Bytes(13, 'a'), Bytes("\x4b\x44\x02\x00", 4), "",
       "the compressed data is damaged (it decodes to fewer bytes than declared, and another CRC)"},
      // The first of two stored blocks marked the last.
      {"the last block before the end", "hello world",
       Bytes("\x01\x05\x00\xfa\xff", 5) + "hello" + Bytes("\x01\x06\x00\xf9\xff", 5) + " world", "",
       "the compressed data is damaged (its last block ends before its compressed bytes do)"},
      {"another CRC", "hello world", hello_world, "", "the CRC of the data does not match", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZlibVerdict(c.stream), c.zlib);
    reference::EntrySpec spec = Entry("a.bmp", c.data);
    spec.stream = c.stream;
    spec.wrong_crc = c.wrong_crc;
    Bytes zip = reference::WriteZip({spec});
    if (c.declared_size)
      for (size_t at : {LocalHeader(zip, 0) + 22, CentralHeader(zip, 0) + 24})
        Put32(zip, at, static_cast<uint32_t>(c.declared_size));
    zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
    zipfmt::Directory dir = zipfmt::ReadDirectory(source);
    ASSERT_EQ(dir.entries.size(), 1u);
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(source, dir, dir.entries[0], data), "");
    LimitedSink sink(1 << 20);
    zipfmt::EntryResult result = zipfmt::DecodeEntry(source, dir.entries[0], data, nullptr, sink, nullptr);
    EXPECT_NE(result.fault, zipfmt::EntryFault::None);
    EXPECT_EQ(result.detail, c.detail);
  }
}

}  // namespace
