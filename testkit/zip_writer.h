// An archive writer of the tests' own on zlib's deflate, independent of the
// engine: what it writes, the tests know the answer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace reference {

using Bytes = std::string;

// How deflate is driven for one entry (zlib's deflateInit2 and flush kinds).
struct DeflateShape {
  int level = 6;         // 0 to 9; 0 still writes deflate's stored blocks
  int strategy = 0;      // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED
  int mem_level = 8;     // 1 to 9
  int window_bits = 15;  // 9 to 15: the window the writer uses
  // Offsets into the data where the input is cut and flushed with flush_kind.
  std::vector<size_t> flush_points;
  int flush_kind = 2;  // Z_SYNC_FLUSH; also Z_PARTIAL_FLUSH, Z_FULL_FLUSH, Z_BLOCK
  // Bytes handed to deflate per call, and room for its output per call:
  // small values make it emit the stream in many small pieces.
  size_t in_step = 1 << 16;
  size_t out_step = 1 << 16;
};

struct EntrySpec {
  std::string name;
  Bytes data;
  bool deflated = true;
  DeflateShape shape;
  bool descriptor = false;  // sizes and CRC in a data descriptor behind the data (bit 3)
  // Encryption (bit 0): the body as stored, from the body and the data's CRC.
  std::function<Bytes(const Bytes& body, uint32_t crc)> encrypt;
  bool wrong_crc = false;  // the CRC in both headers off by one bit
  // Deflated: when not empty, the body as given in place of zlib's stream of
  // data, which still gives the CRC and size (a stream made by hand).
  Bytes stream;
};

// Raw deflate (no zlib header) of data as shape says.
Bytes Deflate(const Bytes& data, const DeflateShape& shape);

// A whole archive: local headers, data, central directory, end record.
// The first entry's central record stands 1 + extra_first_records times,
// each naming its one local header.
Bytes WriteZip(const std::vector<EntrySpec>& entries, size_t extra_first_records = 0);

}  // namespace reference
