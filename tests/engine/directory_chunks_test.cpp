// The central directory read a chunk at a time: records that straddle the
// end of a chunk at every offset read as they do whole. The directories are
// written here, byte by byte after the application note (4.3.12 central
// header, 4.5.3 ZIP64 field, 4.3.14 to 4.3.16 end records), and each entry
// is held against the table it was written from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}
void Put64(std::string& s, uint64_t v) {
  Put32(s, static_cast<uint32_t>(v));
  Put32(s, static_cast<uint32_t>(v >> 32));
}

struct Record {
  std::string stored_name;  // the bytes in the record
  uint16_t flags;
  uint32_t crc;
  uint32_t compressed, uncompressed, offset;  // as stored: 0xffffffff means "in the ZIP64 field"
  std::string extra;
  std::string comment;
  // What the reader must give.
  std::string name;
  uint64_t want_compressed, want_uncompressed, want_offset;
  uint32_t modified_utc;
  bool is_directory, zip64;
};

std::string Zip64Field(uint64_t uncompressed, uint64_t compressed, uint64_t offset) {
  std::string f;
  Put16(f, 0x0001);
  Put16(f, 24);
  Put64(f, uncompressed);
  Put64(f, compressed);
  Put64(f, offset);
  return f;
}

std::string TimeField(uint32_t mtime) {
  std::string f;
  Put16(f, 0x5455);
  Put16(f, 5);
  f += '\x01';
  Put32(f, mtime);
  return f;
}

const std::vector<Record>& Table() {
  static const std::vector<Record> table = {
      {"orx_qal_t.bmp", 0, 0x11223344, 1000, 4000, 0, "", "", "orx_qal_t.bmp", 1000, 4000, 0, 0, false, false},
      // Code page 437: 0x94 is o with diaeresis, 0xe1 sharp s.
      {"Gr\x94\xe1"
       "e.txt",
       0, 0x55667788, 10, 12, 5, "", "the entry's own comment",
       "Gr\xc3\xb6\xc3\x9f"
       "e.txt",
       10, 12, 5, 0, false, false},
      {"Gr\xc3\xb6\xc3\x9f"
       "e \xe6\x97\xa5.txt",
       0x0800, 0x01020304, 3, 3, 7, "", "",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe6\x97\xa5.txt",
       3, 3, 7, 0, false, false},
      {"zip64.bin", 0, 0xa5a5a5a5, 0xffffffff, 0xffffffff, 0xffffffff,
       Zip64Field(0x100000010ull, 0x100000005ull, 0x20) + TimeField(1700000000), "", "zip64.bin", 0x100000005ull,
       0x100000010ull, 0x20, 1700000000, false, true},
      {"bad\xff.txt", 0x0800, 0, 0, 0, 9, "", "", "bad\xef\xbf\xbd.txt", 0, 0, 9, 0, false, false},
      {"textures/", 0, 0, 0, 0, 11, "", "", "textures/", 0, 0, 11, 0, true, false},
      // Longer than most of the chunks below.
      {"textures/" + std::string(300, 'n') + ".dds", 0, 0xdeadbeef, 77, 88, 13, TimeField(1600000000),
       std::string(150, 'c'), "textures/" + std::string(300, 'n') + ".dds", 77, 88, 13, 1600000000, false, false},
      {"last.cfg", 0, 0xcafef00d, 1, 1, 17, "", "x", "last.cfg", 1, 1, 17, 0, false, false},
  };
  return table;
}

constexpr size_t kDataBytes = 32;  // stands for the entries' data in front of the directory

// The records as an archive, the first record's comment lengthened by
// shift bytes to move every later record against the chunks; with
// zip64_end the counts lie in the ZIP64 end record.
std::string Archive(const std::vector<Record>& records, size_t shift, bool zip64_end,
                    const std::string& archive_comment) {
  std::string central;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    std::string comment = r.comment + (i == 0 ? std::string(shift, 's') : "");
    Put32(central, 0x02014b50);
    Put16(central, 45);
    Put16(central, 20);
    Put16(central, r.flags);
    Put16(central, 8);  // deflated
    Put16(central, 0x6000);
    Put16(central, 0x5a21);
    Put32(central, r.crc);
    Put32(central, r.compressed);
    Put32(central, r.uncompressed);
    Put16(central, static_cast<uint32_t>(r.stored_name.size()));
    Put16(central, static_cast<uint32_t>(r.extra.size()));
    Put16(central, static_cast<uint32_t>(comment.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, r.offset);
    central += r.stored_name + r.extra + comment;
  }
  std::string zip(kDataBytes, 'd');
  zip += central;
  const auto count = static_cast<uint32_t>(records.size());
  if (zip64_end) {
    const uint64_t record_at = zip.size();
    Put32(zip, 0x06064b50);
    Put64(zip, 44);
    Put16(zip, 45);
    Put16(zip, 45);
    Put32(zip, 0);
    Put32(zip, 0);
    Put64(zip, count);
    Put64(zip, count);
    Put64(zip, central.size());
    Put64(zip, kDataBytes);
    Put32(zip, 0x07064b50);
    Put32(zip, 0);
    Put64(zip, record_at);
    Put32(zip, 1);
  }
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, zip64_end ? 0xffff : count);
  Put16(zip, zip64_end ? 0xffff : count);
  Put32(zip, zip64_end ? 0xffffffff : static_cast<uint32_t>(central.size()));
  Put32(zip, zip64_end ? 0xffffffff : static_cast<uint32_t>(kDataBytes));
  Put16(zip, static_cast<uint32_t>(archive_comment.size()));
  zip += archive_comment;
  return zip;
}

zipfmt::Directory Read(const std::string& zip, size_t chunk) {
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
  return zipfmt::ReadDirectory(source, chunk);
}

void ExpectRecords(const zipfmt::Directory& dir, const std::vector<Record>& records, size_t entries) {
  ASSERT_EQ(dir.entries.size(), entries);
  for (size_t i = 0; i < entries; ++i) {
    const Record& r = records[i];
    const zipfmt::DirectoryEntry& e = dir.entries[i];
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(e.name, r.name);
    EXPECT_EQ(e.raw_name(), r.stored_name);
    EXPECT_EQ(e.name.data()[e.name.size()], '\0');
    EXPECT_EQ(e.flags, r.flags);
    EXPECT_EQ(e.method, 8);
    EXPECT_EQ(e.dos_time, 0x6000);
    EXPECT_EQ(e.dos_date, 0x5a21);
    EXPECT_EQ(e.crc32, r.crc);
    EXPECT_EQ(e.compressed_size, r.want_compressed);
    EXPECT_EQ(e.uncompressed_size, r.want_uncompressed);
    EXPECT_EQ(e.local_header_offset, r.want_offset);
    EXPECT_EQ(e.modified_utc, r.modified_utc);
    EXPECT_EQ(e.is_directory, r.is_directory);
    EXPECT_EQ(e.zip64, r.zip64);
  }
}

// Chunks from one byte (every record read piece by piece) to more than the
// whole directory; the shifts move each later record across every offset
// of a chunk's end, the longest record included.
const size_t kChunks[] = {1, 45, 46, 47, 64, 100, 255, 256, 4096};
constexpr size_t kShifts = 520;

TEST(DirectoryChunks, RecordsAcrossTheChunksEndReadAsTheyWereWritten) {
  for (size_t chunk : kChunks) {
    for (size_t shift = 0; shift < kShifts; ++shift) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ", shift " + std::to_string(shift));
      bool zip64_end = shift % 2 == 1;
      std::string comment = shift % 3 == 0 ? "livery archive \xc3\xa9t\xc3\xa9" : "";
      zipfmt::Directory dir = Read(Archive(Table(), shift, zip64_end, comment), chunk);
      ASSERT_EQ(dir.error, zipfmt::DirectoryError::None) << dir.error_detail;
      ExpectRecords(dir, Table(), Table().size());
      EXPECT_EQ(dir.comment, comment);
      EXPECT_EQ(dir.prefix_bytes, 0u);
      EXPECT_EQ(dir.trailing_bytes, 0u);
      EXPECT_EQ(dir.directory_offset, kDataBytes);
    }
  }
}

// The last record's name made one byte longer runs past the directory's
// end, wherever the chunk ends: the records before it are kept, as whole.
TEST(DirectoryChunks, RecordCutShortAtTheDirectorysEndIsDamage) {
  for (size_t chunk : kChunks) {
    for (size_t shift = 0; shift < kShifts; shift += 7) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ", shift " + std::to_string(shift));
      std::string zip = Archive(Table(), shift, false, "");
      size_t last = zip.rfind("PK\x01\x02");
      zip[last + 28] = static_cast<char>(zip[last + 28] + 1);  // the name length's low byte
      zipfmt::Directory dir = Read(zip, chunk);
      EXPECT_EQ(dir.error, zipfmt::DirectoryError::Damaged);
      EXPECT_EQ(dir.error_detail, "entry 8 of the central directory is cut short");
      ExpectRecords(dir, Table(), Table().size() - 1);
    }
  }
}

// Names of the longest lengths a record holds, converted to more bytes
// than that, among short ones: every name keeps its bytes, whichever piece
// of the directory's pool it went to.
TEST(DirectoryChunks, LongestNamesKeepTheirBytes) {
  const std::string ascii(65535, 'a');
  const std::string cp437(65535, '\xe1');  // sharp s: two bytes each in UTF-8
  std::string utf8;
  for (size_t i = 0; i < cp437.size(); ++i) utf8 += "\xc3\x9f";
  const std::vector<Record> records = {
      {"first.bmp", 0, 1, 1, 1, 0, "", "", "first.bmp", 1, 1, 0, 0, false, false},
      {ascii, 0, 2, 2, 2, 0, "", "", ascii, 2, 2, 0, 0, false, false},
      {"second.bmp", 0, 3, 3, 3, 0, "", "", "second.bmp", 3, 3, 0, 0, false, false},
      {cp437, 0, 4, 4, 4, 0, "", "", utf8, 4, 4, 0, 0, false, false},
      {"Gr\x94\xe1"
       "e.txt",
       0, 5, 5, 5, 0, "", "",
       "Gr\xc3\xb6\xc3\x9f"
       "e.txt",
       5, 5, 0, 0, false, false},
      {cp437, 0, 6, 6, 6, 0, "", "", utf8, 6, 6, 0, 0, false, false},
      {"last.cfg", 0, 7, 7, 7, 0, "", "", "last.cfg", 7, 7, 0, 0, false, false},
  };
  for (size_t chunk : {size_t{64}, size_t{64 * 1024}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    zipfmt::Directory dir = Read(Archive(records, 0, false, ""), chunk);
    ASSERT_EQ(dir.error, zipfmt::DirectoryError::None) << dir.error_detail;
    ExpectRecords(dir, records, records.size());
  }
}

}  // namespace
