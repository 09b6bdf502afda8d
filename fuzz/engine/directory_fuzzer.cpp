// The central directory reader over any bytes: it must return, never crash,
// every entry it gives must lie inside the input, and it must be the record
// that stands there. The records are walked here again, on their own: each
// listed entry is the next record of the directory, with its name and CRC,
// and a directory read without fault has no record left that is not listed.
// The directory is read in the reader's own chunks and again in small ones
// that the input chooses, so that records end up across a chunk's end.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zip/byte_source.h"
#include "zip/zip_directory.h"

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

bool CentralRecordAt(const uint8_t* data, size_t size, uint64_t at) {
  return at <= size && size - at >= 46 && std::memcmp(data + at, "PK\x01\x02", 4) == 0;
}

void Check(const uint8_t* data, size_t size, const zipfmt::Directory& dir) {
  if (dir.prefix_bytes > size || dir.trailing_bytes > size || dir.directory_offset > size) std::abort();
  uint64_t at = dir.directory_offset;
  for (const zipfmt::DirectoryEntry& e : dir.entries) {
    if (e.name.size() != 0 && e.raw_name().empty()) std::abort();
    if (!CentralRecordAt(data, size, at)) std::abort();
    const uint8_t* record = data + at;
    uint32_t name = Le(record + 28, 2), extra = Le(record + 30, 2), comment = Le(record + 32, 2);
    if (size - at - 46 < uint64_t{name} + extra + comment) std::abort();  // listed, yet cut short
    if (e.raw_name().size() != name || std::memcmp(e.raw_name().data(), record + 46, name) != 0) std::abort();
    if (e.crc32 != Le(record + 16, 4) || e.method != Le(record + 10, 2) || e.flags != Le(record + 8, 2)) std::abort();
    at += 46 + name + extra + comment;
  }
  // Read without fault: every record of the directory has been listed.
  if (dir.error == zipfmt::DirectoryError::None && CentralRecordAt(data, size, at)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zipfmt::MemorySource source(data, size);
  zipfmt::Directory whole = zipfmt::ReadDirectory(source);
  Check(data, size, whole);
  zipfmt::Directory chunked = zipfmt::ReadDirectory(source, size == 0 ? 1 : 1 + data[0] % 128);
  Check(data, size, chunked);
  if (chunked.error != whole.error || chunked.entries.size() != whole.entries.size()) std::abort();
  return 0;
}
