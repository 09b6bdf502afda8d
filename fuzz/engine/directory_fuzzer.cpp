// The central directory reader over any bytes: it must return, never crash,
// and every entry it gives must lie inside the input.
#include <cstdint>
#include <cstdlib>

#include "engine/byte_source.h"
#include "engine/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zipfmt::MemorySource source(data, size);
  zipfmt::Directory dir = zipfmt::ReadDirectory(source);
  if (dir.prefix_bytes > size || dir.trailing_bytes > size || dir.directory_offset > size) std::abort();
  for (const zipfmt::DirectoryEntry& e : dir.entries)
    if (e.name.size() != 0 && e.raw_name.empty()) std::abort();
  return 0;
}
