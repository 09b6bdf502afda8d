// The records around an entry's data: the local header in front of it,
// checked against the central directory, and the data descriptor behind it
// (4.3.9). Every offset is held to the archive's bytes before the central
// directory.
#pragma once

#include <cstdint>
#include <string>

#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace zipfmt {

struct EntryData {
  uint64_t offset = 0;       // first byte after the local header (the encryption header, if any)
  uint64_t length = 0;       // the compressed size, encryption header included
  bool local_zip64 = false;  // a data descriptor then holds 8-byte sizes (4.3.9.2)
  uint64_t limit = 0;        // the central directory's start: no entry reaches past it
};

// Finds the entry's data behind its local header; "" or what is wrong.
std::string LocateEntryData(const ByteSource& source, const Directory& dir, const DirectoryEntry& entry,
                            EntryData& data);

// The 12 encrypted bytes in front of an encrypted entry's data.
bool ReadEncryptionHeader(const ByteSource& source, const EntryData& data, uint8_t header[12]);

// The descriptor behind the data, with or without its signature: "" when
// it is there and its CRC is the central directory's, else what is wrong.
std::string CheckDataDescriptor(const ByteSource& source, const DirectoryEntry& entry, const EntryData& data);

}  // namespace zipfmt
