// The central directory as the archive component lists it.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"
#include "zip/byte_source.h"
#include "zip/text_encoding.h"
#include "zip/zip_directory.h"

namespace {

using zipfmt::DirectoryError;

// Parses an archive held in memory, so a test can damage or shorten the bytes without writing a
// file.
zipfmt::Directory Read(const Bytes& bytes) {
  zipfmt::MemorySource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return zipfmt::ReadDirectory(source);
}

// Copies each name into a string of its own, in directory order, so the result can be compared
// with a plain list.
std::vector<std::string> Names(const zipfmt::Directory& dir) {
  std::vector<std::string> names;
  for (const auto& e : dir.entries) names.emplace_back(e.name);
  return names;
}

TEST(Directory, ReadsTheFixtures) {
  struct Case {
    const char* fixture;
    std::vector<std::string> names;
    uint64_t prefix, trailing;
    const char* comment;
  } cases[] = {
      {"empty.zip", {}, 0, 0, ""},
      {"folders.zip", {"textures/", "textures/night/"}, 0, 0, ""},
      {"comment.zip", {"stored.txt"}, 0, 0, "livery archive \xc3\xa9t\xc3\xa9"},
      {"prefix.zip", {"stored.txt"}, 1002, 0, ""},
      {"trailing.zip", {"stored.txt"}, 0, 104, ""},
      {"zip64.zip", {"zip64-a.txt", "zip64-b.txt"}, 0, 0, ""},
      {"utf8.zip",
       {"Gr\xc3\xb6\xc3\x9f"
        "e \xe6\x97\xa5\xe6\x9c\xac.txt"},
       0,
       0,
       ""},
      {"cp437.zip",
       {"Gr\xc3\xb6\xc3\x9f"
        "e.txt"},
       0,
       0,
       ""},
  };
  for (const Case& c : cases) {
    // The overload that takes a path, so these cases cover opening and reading a real file as well
    // as parsing it.
    zipfmt::Directory dir = zipfmt::ReadDirectory(std::string(ORX_ENGINE_FIXTURES) + "/" + c.fixture);
    EXPECT_EQ(dir.error, DirectoryError::None) << c.fixture << ": " << dir.error_detail;
    EXPECT_EQ(Names(dir), c.names) << c.fixture;
    EXPECT_EQ(dir.prefix_bytes, c.prefix) << c.fixture;
    EXPECT_EQ(dir.trailing_bytes, c.trailing) << c.fixture;
    EXPECT_EQ(dir.comment, c.comment) << c.fixture;
  }
}

TEST(Directory, EntryFieldsComeFromTheCentralDirectory) {
  zipfmt::Directory dir = Read(Fixture("zip64.zip"));
  ASSERT_EQ(dir.entries.size(), 2u);
  const auto& a = dir.entries[0];
  EXPECT_TRUE(a.zip64);
  EXPECT_EQ(a.method, 8);
  EXPECT_EQ(a.uncompressed_size, kDeflated.size());
  EXPECT_EQ(a.crc32, 0x1ebefc11u);
  // A DOS date packs the years since 1980 from bit 9, the month from bit 5 and the day below: 17
  // May 2024 is 22528 + 160 + 17 = 22705.
  EXPECT_EQ(a.dos_date, ((2024 - 1980) << 9) | (5 << 5) | 17);
  // A DOS time counts seconds in steps of two, so the 22 here is 44 seconds: 10:30:44.
  EXPECT_EQ(a.dos_time, (10 << 11) | (30 << 5) | 22);
  EXPECT_FALSE(a.is_directory);
  EXPECT_GT(dir.entries[1].local_header_offset, 0u);

  zipfmt::Directory folders = Read(Fixture("folders.zip"));
  ASSERT_EQ(folders.entries.size(), 2u);
  EXPECT_TRUE(folders.entries[0].is_directory);
}

// The archive has two entries, and entries_kept says how many records are still listed when the
// reader meets the damage. Harm to the second header leaves one; an end record that claims three
// entries leaves both real ones, and the error comes from the third that is not there. A wrong
// directory offset or size leaves none.
TEST(Directory, ReportsDamage) {
  Bytes good = Fixture("deflated.zip");
  struct Case {
    const char* name;
    std::function<void(Bytes&)> corrupt;
    DirectoryError error;
    size_t entries_kept;
  } cases[] = {
      {"not a zip", [](Bytes& z) { z = "plain text, long enough to hold an end record"; }, DirectoryError::NoEndRecord,
       0},
      {"too short", [](Bytes& z) { z = "PK"; }, DirectoryError::NoEndRecord, 0},
      {"second header's signature", [](Bytes& z) { z[CentralHeader(z, 1)] = 'X'; }, DirectoryError::Damaged, 1},
      {"directory offset beyond its end",  // offset field of the end record
       [](Bytes& z) { Put32(z, z.rfind("PK\x05\x06", Bytes::npos, 4) + 16, 0x7fffffff); }, DirectoryError::Damaged, 0},
      {"directory size beyond the file",
       [](Bytes& z) { Put32(z, z.rfind("PK\x05\x06", Bytes::npos, 4) + 12, 0x7fffffff); }, DirectoryError::Damaged, 0},
      {"name length beyond the directory",  // name length of the second header
       [](Bytes& z) { z[CentralHeader(z, 1) + 28] = '\xff'; }, DirectoryError::Damaged, 1},
      {"entry count too high", [](Bytes& z) { z[z.rfind("PK\x05\x06", Bytes::npos, 4) + 10] = 3; },
       DirectoryError::Damaged, 2},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so no case inherits the damage of the one before.
    Bytes bytes = good;
    c.corrupt(bytes);
    zipfmt::Directory dir = Read(bytes);
    EXPECT_EQ(dir.error, c.error) << c.name;
    EXPECT_FALSE(dir.error_detail.empty()) << c.name;
    EXPECT_EQ(dir.entries.size(), c.entries_kept) << c.name;
  }
}

// An end record whose comment runs past the file: Python, unzip, 7zz and
// bsdtar list the entries all the same, when the directory checks out.
TEST(Directory, CommentCutShortStillReads) {
  // The comment is 20 bytes long and the end record goes on saying so after the cut. Cutting 1
  // byte splits the last two-byte character, and the half that remains is expected as it stands;
  // cutting 20 leaves an empty comment.
  struct Case {
    size_t cut;
    const char* comment;
  } cases[] = {{1, "livery archive \xc3\xa9t\xc3"}, {2, "livery archive \xc3\xa9t"}, {20, ""}};
  for (const Case& c : cases) {
    Bytes bytes = Fixture("comment.zip");
    bytes.resize(bytes.size() - c.cut);
    zipfmt::Directory dir = Read(bytes);
    EXPECT_EQ(dir.error, DirectoryError::None) << c.cut << ": " << dir.error_detail;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"stored.txt"}) << c.cut;
    EXPECT_EQ(dir.comment, c.comment) << c.cut;
    EXPECT_EQ(dir.trailing_bytes, 0u) << c.cut;
  }
  // The directory must check out: an end record over anything else is still no archive.
  Bytes stray = "plain text " + Bytes("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\0\0\0\0\x40\0", 22);
  // The stray record claims one entry in a 46-byte directory at offset 0 and a 64-byte comment,
  // but only 11 bytes of text stand before it and nothing follows.
  EXPECT_EQ(Read(stray).error, DirectoryError::NoEndRecord);
}

// Every byte from 0x80 to 0xff goes through once, in order, against a stored conversion; ASCII
// must come out unchanged. The counter is an int because an 8-bit one would wrap at 0xff and never
// end the loop.
TEST(Directory, CodePage437AsPythonDecodesIt) {
  std::string high;
  for (int b = 0x80; b <= 0xff; ++b) high += static_cast<char>(b);
  EXPECT_EQ(zipfmt::Cp437ToUtf8(high), Fixture("cp437-high.txt"));
  EXPECT_EQ(zipfmt::Cp437ToUtf8("plain ASCII/name.txt"), "plain ASCII/name.txt");
}

// The number of replacement characters matters as well as their presence: the cut sequence gives
// one and keeps the bracket after it, while the surrogate's three bytes give three and the
// overlong form's two give two.
TEST(Directory, InvalidUtf8NamesAreMadeValid) {
  EXPECT_EQ(zipfmt::SanitizeUtf8("ok \xc3\xa9"), "ok \xc3\xa9");
  EXPECT_EQ(zipfmt::SanitizeUtf8("bad \xc3("), "bad \xef\xbf\xbd(");                        // cut sequence
  EXPECT_EQ(zipfmt::SanitizeUtf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
  EXPECT_EQ(zipfmt::SanitizeUtf8("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");                  // overlong '/'
}

// A missing file comes back as an error value of its own, distinct from NoEndRecord, which is for
// a source that was read but holds no archive.
TEST(Directory, MissingFileCannotBeOpened) {
  zipfmt::Directory dir = zipfmt::ReadDirectory(std::string(ORX_ENGINE_FIXTURES) + "/no-such.zip");
  EXPECT_EQ(dir.error, DirectoryError::CannotOpen);
}

}  // namespace
