// A small ZIP writer of the tests' own, for archives whose shape a test
// must choose byte by byte: sizes on both sides of a buffer's end, many
// directory records naming one entry, traditional encryption with a chosen
// password. Compression is zlib's own deflate and the CRC zlib's, so the
// engine is held against zlib, not against itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

struct BuiltEntry {
  std::string name;
  Bytes data;
  bool deflate = true;
  std::string password;        // traditional encryption when not empty
  bool flip_crc = false;       // the stored CRC made wrong in both headers
};

struct BuiltArchive {
  Bytes bytes;
  std::vector<size_t> local_offsets;  // where each entry's local header starts
};

// Raw deflate (no zlib header) at the given level.
Bytes RawDeflate(const Bytes& data, int level);

// Local headers and data in order, then the central directory and the end
// record. extra_records repeats the first entry's central record that many
// times more, all naming its one local header.
BuiltArchive BuildArchive(const std::vector<BuiltEntry>& entries, size_t extra_records = 0,
                          const Bytes& comment = "");

// A password other than right that decrypts right's encryption header
// for data to a matching check byte: one wrong password in 256 passes
// that check (application note 6.1.6).
std::string WrongPasswordPassingTheHeaderCheck(const Bytes& data, const std::string& right);
