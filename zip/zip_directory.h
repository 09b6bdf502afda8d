// Reading a ZIP archive's central directory: shared by the extraction engine
// and by the archive component, which lists an archive's entries without
// loading the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zipfmt {

class ByteSource;

struct DirectoryEntry {
  std::string name;           // as stored, converted to UTF-8 (code page 437 unless bit 11)
  bool is_directory = false;  // the name ends in '/' (or '\')
  uint16_t flags = 0;         // general-purpose bit flag
  uint16_t method = 0;        // compression method
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;  // already corrected for data in front of the archive
  // Added for the engine; the component may ignore them.
  std::string raw_name;             // the name's bytes as stored, to check the local header against
  int64_t modified_utc = 0;         // from the extended timestamp field, seconds since 1970; 0 when absent
  bool zip64 = false;               // the central directory holds a ZIP64 field for the entry
};

enum class DirectoryError {
  None,
  CannotOpen,      // the file cannot be opened or read
  NoEndRecord,     // no end-of-central-directory record: not a ZIP archive
  Damaged,         // the central directory is damaged; entries holds those read before the fault
  OutOfMemory,
};

struct Directory {
  DirectoryError error = DirectoryError::None;
  std::string error_detail;      // a short English description of the fault
  std::vector<DirectoryEntry> entries;
  std::string comment;           // the archive comment, as stored
  uint64_t prefix_bytes = 0;     // extra data in front of the archive (a self-extractor stub)
  uint64_t trailing_bytes = 0;   // extra data behind the end record
  uint64_t directory_offset = 0; // where the central directory starts in the file; entry data lies before it
};

// Reads the central directory of the file at path (UTF-8). Never throws.
Directory ReadDirectory(const std::string& path);
// The same over bytes already at hand (tests, fuzzing) or an open file.
Directory ReadDirectory(const ByteSource& source);

}  // namespace zipfmt
