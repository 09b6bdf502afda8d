// The local header in front of an entry's data and the data descriptor
// behind it, each damaged one way at a time.
#include "engine/entry_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/engine_fixture.h"
#include "testkit/zip_writer.h"
#include "zip/byte_source.h"

namespace {

// Read and Source build a new source from bytes at each call, so a case damages bytes first and
// calls Read afterwards. Each source is made from the address and size of that moment, so take a
// new one once bytes has been resized.
struct Archive {
  explicit Archive(Bytes b) : bytes(std::move(b)) {}
  // Read again after each change of bytes.
  zipfmt::Directory Read() const { return zipfmt::ReadDirectory(Source()); }
  zipfmt::MemorySource Source() const {
    return zipfmt::MemorySource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  Bytes bytes;
};

// One stored entry "a.bmp" of 5 bytes: its data at 30 + 5, a descriptor at 40.
Bytes OneStored(bool descriptor) {
  reference::EntrySpec e;
  e.name = "a.bmp";
  // Stored data keep their length, so the compressed and the uncompressed size are both 5 and the
  // cases can name offsets as plain numbers.
  e.data = "short";
  e.deflated = false;
  e.descriptor = descriptor;
  return reference::WriteZip({e});
}

TEST(EntryRecords, TheLocalHeaderIsHeldToTheCentralDirectory) {
  // The archive and the parsed directory are changed separately, so that one side can be made to
  // disagree with the other. The local header starts at 0: its flags are at 6, its method at 8,
  // its extra length at 28 and its name at 30. An extra length of 0xffff puts the data at 30 + 5 +
  // 65535, far behind the directory's start at 40.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> bytes;  // the archive's, before it is read
    // Applied to the record after it was read. A compressed size of 6 ends the data at 35 + 6 =
    // 41, one past the directory's start. With the encryption bit set both here and in bytes the
    // two sides agree, and the check gets as far as the 5 bytes, too few for the 12-byte
    // encryption header.
    std::function<void(zipfmt::DirectoryEntry&)> entry;
    const char* problem;
  } cases[] = {
      {"intact", nullptr, nullptr, ""},
      {"its offset at the central directory", nullptr,
       [](zipfmt::DirectoryEntry& e) { e.local_header_offset = 35 + 5; }, "the local header lies outside the archive"},
      {"no signature", [](Bytes& z) { z[0] = 'X'; }, nullptr, "the local header is missing"},
      {"another method", [](Bytes& z) { z[8] = 8; }, nullptr, "the local header disagrees with the central directory"},
      {"encrypted only there", [](Bytes& z) { z[6] |= 1; }, nullptr,
       "the local header disagrees with the central directory"},
      {"another name", [](Bytes& z) { z[30] = 'b'; }, nullptr,
       "the local header names another file than the central directory"},
      {"an extra field past the directory", [](Bytes& z) { z[28] = z[29] = '\xff'; }, nullptr,
       "the local header lies outside the archive"},
      {"more data than lies before the directory", nullptr, [](zipfmt::DirectoryEntry& e) { e.compressed_size = 6; },
       "the entry's data runs past the end of the archive"},
      {"encrypted, with fewer bytes than the encryption header", [](Bytes& z) { z[6] |= 1; },
       [](zipfmt::DirectoryEntry& e) { e.flags |= 1; }, "the encryption header is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Archive zip(OneStored(false));
    if (c.bytes) c.bytes(zip.bytes);
    zipfmt::Directory dir = zip.Read();
    // The record is taken by index below, so a directory without its one entry has to end the test
    // here.
    ASSERT_EQ(dir.entries.size(), 1u);
    if (c.entry) c.entry(dir.entries[0]);
    zipfmt::EntryData data;
    EXPECT_EQ(zipfmt::LocateEntryData(zip.Source(), dir, dir.entries[0], data), c.problem);
    if (*c.problem == '\0') {
      EXPECT_EQ(data.offset, 35u);
      EXPECT_EQ(data.length, 5u);
      // No descriptor follows the data, so the limit is the start of the central directory, right
      // at the data's end.
      EXPECT_EQ(data.limit, 40u);
      EXPECT_FALSE(data.local_zip64);
    }
  }
}

TEST(EntryRecords, TheDataDescriptorIsReadWithOrWithoutItsSignature) {
  struct Case {
    const char* name;
    Bytes archive;
    // Byte 44 is the lowest byte of the CRC, behind the 4-byte signature at 40. Nothing before 40
    // changes, so LocateEntryData still succeeds.
    std::function<void(Bytes&)> bytes;
    // Changes the located data before the descriptor is checked. A limit of 35 + 5 + 8 = 48 leaves
    // room for the signature and the CRC but for neither size.
    std::function<void(zipfmt::EntryData&)> data;
    const char* problem;
  } cases[] = {
      {"with its signature", OneStored(true), nullptr, nullptr, ""},
      {"without, as Python's zipfile wrote it", Fixture("descriptor-nosig.zip"), nullptr, nullptr, ""},
      {"its CRC another than the directory's", OneStored(true), [](Bytes& z) { z[40 + 4] ^= 1; }, nullptr,
       "the data descriptor disagrees with the central directory"},
      {"the directory right behind its CRC", OneStored(true), nullptr,
       [](zipfmt::EntryData& d) { d.limit = d.offset + d.length + 8; }, "the data descriptor is missing"},
      // A ZIP64 entry's descriptor holds 8-byte sizes: 24 bytes, where 16 are.
      {"4-byte sizes where 8-byte ones belong", OneStored(true), nullptr,
       [](zipfmt::EntryData& d) { d.local_zip64 = true; }, "the data descriptor is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Archive zip(c.archive);
    if (c.bytes) c.bytes(zip.bytes);
    zipfmt::Directory dir = zip.Read();
    ASSERT_EQ(dir.entries.size(), 1u);
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(zip.Source(), dir, dir.entries[0], data), "");
    if (c.data) c.data(data);
    EXPECT_EQ(zipfmt::CheckDataDescriptor(zip.Source(), dir.entries[0], data), c.problem);
  }
}

TEST(EntryRecords, AZip64FieldInTheLocalHeaderIsSeen) {
  // Only the first entry of each fixture is looked at. deflated.zip is the counterexample, without
  // which a flag stuck at true would pass.
  struct Case {
    const char* fixture;
    bool zip64;
  } cases[] = {{"zip64.zip", true}, {"deflated.zip", false}};
  for (const auto& c : cases) {
    Archive zip(Fixture(c.fixture));
    zipfmt::Directory dir = zip.Read();
    ASSERT_FALSE(dir.entries.empty()) << c.fixture;
    zipfmt::EntryData data;
    ASSERT_EQ(zipfmt::LocateEntryData(zip.Source(), dir, dir.entries[0], data), "") << c.fixture;
    EXPECT_EQ(data.local_zip64, c.zip64) << c.fixture;
  }
}

}  // namespace
