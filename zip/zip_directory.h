// Reading a ZIP archive's central directory: shared by the extraction engine
// and by the archive component, which lists an archive's entries without
// loading the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zip/name_pool.h"

namespace zipfmt {

class ByteSource;

// One record of the central directory, kept small: an archive may hold
// a hundred thousand of them. The names lie in the Directory's pool and
// live as long as it does; each is followed by a NUL.
struct DirectoryEntry {
  std::string_view name = "";  // as stored, converted to UTF-8 (code page 437 unless bit 11)
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;  // already corrected for data in front of the archive
  uint32_t modified_utc = 0;         // from the extended timestamp field, seconds since 1970; 0 when absent
  uint32_t crc32 = 0;
  uint16_t flags = 0;   // general-purpose bit flag
  uint16_t method = 0;  // compression method
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint16_t raw_name_size = 0;   // with raw_name_apart
  bool raw_name_apart = false;  // converting changed the name: its stored bytes follow it in the pool
  bool is_directory = false;    // the name ends in '/' (or '\')
  bool zip64 = false;           // the central directory holds a ZIP64 field for the entry

  // The name's bytes as stored, to check the local header against.
  std::string_view raw_name() const {
    return raw_name_apart ? std::string_view(name.data() + name.size() + 1, raw_name_size) : name;
  }
};

enum class DirectoryError {
  None,
  CannotOpen,   // the file cannot be opened or read
  NoEndRecord,  // no end-of-central-directory record: not a ZIP archive
  Damaged,      // the central directory is damaged; entries holds those read before the fault
  OutOfMemory,
};

// Moves, but is not copied: its entries point into its own name pool.
struct Directory {
  DirectoryError error = DirectoryError::None;
  std::string error_detail;  // a short English description of the fault
  std::vector<DirectoryEntry> entries;
  std::string comment;            // the archive comment, as stored
  uint64_t prefix_bytes = 0;      // extra data in front of the archive (a self-extractor stub)
  uint64_t trailing_bytes = 0;    // extra data behind the end record
  uint64_t directory_offset = 0;  // where the central directory starts in the file; entry data lies before it
  NamePool names;                 // the bytes of the entries' names
};

// Reads the central directory of the file at path (UTF-8). Never throws.
Directory ReadDirectory(const std::string& path);
// The same over bytes already at hand (tests, fuzzing) or an open file.
Directory ReadDirectory(const ByteSource& source);
// The same, reading the central directory chunk_bytes at a time (a record
// longer than that is read whole); the others read 64 KiB at a time.
Directory ReadDirectory(const ByteSource& source, size_t chunk_bytes);

}  // namespace zipfmt
