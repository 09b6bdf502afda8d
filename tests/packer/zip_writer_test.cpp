// The packer's archive writer at the limits of an archive without ZIP64:
// the end record counts entries in 16 bits (application note 4.3.16).
#include "packer/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

std::vector<ZipEntry> Stored(size_t count) {
  std::vector<ZipEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05zu.jpg", i);  // stored: no deflate per entry
    entries.push_back({name, "x"});
  }
  return entries;
}

TEST(ZipWriter, CountsUpTo65535EntriesAndRefusesMore) {
  const std::string archive = WriteZip(Stored(65535));
  // End record: signature, two disk numbers, the two counts.
  const std::string end = archive.substr(archive.size() - 22);
  EXPECT_EQ(end.substr(0, 12), std::string("PK\x05\x06\0\0\0\0\xFF\xFF\xFF\xFF", 12));
  try {
    WriteZip(Stored(65536));
    ADD_FAILURE() << "65,536 entries written";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the archive would list more than 65535 files, which needs ZIP64");
  }
}

}  // namespace
