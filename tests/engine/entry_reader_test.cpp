// One entry's decoding against sinks that take or refuse its bytes.
#include <gtest/gtest.h>

#include "engine/entry_reader.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/limited_sink.h"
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

}  // namespace
