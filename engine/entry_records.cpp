#include "engine/entry_records.h"

#include <string_view>
#include <vector>

#include "engine/engine_texts.h"
#include "zip/byte_cursor.h"
#include "zip/zip_format.h"

namespace zipfmt {

std::string LocateEntryData(const ByteSource& source, const Directory& dir, const DirectoryEntry& entry,
                            EntryData& data) {
  uint64_t at = entry.local_header_offset;
  if (at > dir.directory_offset || dir.directory_offset - at < kLocalHeaderLength)
    return std::string(engine_texts::LocalHeaderOutside);
  uint8_t fixed[kLocalHeaderLength];
  if (!source.ReadAt(at, fixed, sizeof fixed)) return std::string(engine_texts::Unreadable);
  ByteCursor c(fixed, sizeof fixed);
  if (c.uint32() != kLocalHeaderSignature) return std::string(engine_texts::LocalHeaderMissing);
  c.uint16();  // version needed
  uint16_t flags = c.uint16();
  uint16_t method = c.uint16();
  c.skip(4 + 4 + 4 + 4);  // time, date, CRC and sizes: the central directory's count
  uint16_t name_length = c.uint16();
  uint16_t extra_length = c.uint16();
  if (method != entry.method || (flags & kFlagEncrypted) != (entry.flags & kFlagEncrypted))
    return std::string(engine_texts::LocalHeaderDisagrees);

  uint64_t variable = uint64_t{name_length} + extra_length;
  if (dir.directory_offset - at - kLocalHeaderLength < variable) return std::string(engine_texts::LocalHeaderOutside);
  // Most names and extra fields are short: read onto the stack.
  uint8_t on_stack[256];
  std::vector<uint8_t> on_heap;
  uint8_t* rest = on_stack;
  if (variable > sizeof on_stack) {
    on_heap.resize(static_cast<size_t>(variable));
    rest = on_heap.data();
  }
  if (!source.ReadAt(at + kLocalHeaderLength, rest, static_cast<size_t>(variable)))
    return std::string(engine_texts::Unreadable);
  if (entry.raw_name() != std::string_view(reinterpret_cast<const char*>(rest), name_length))
    return std::string(engine_texts::LocalHeaderOtherName);
  ByteCursor extra(rest + name_length, extra_length);
  while (extra.remaining() >= 4) {
    uint16_t id = extra.uint16();
    extra.skip(extra.uint16());
    if (id == kZip64ExtraId) data.local_zip64 = true;
  }

  data.limit = dir.directory_offset;
  data.offset = at + kLocalHeaderLength + variable;
  data.length = entry.compressed_size;
  if (data.length > dir.directory_offset - data.offset) return std::string(engine_texts::DataPastEnd);
  if ((entry.flags & kFlagEncrypted) && data.length < kEncryptionHeaderLength)
    return std::string(engine_texts::EncryptionHeaderCut);
  return {};
}

bool ReadEncryptionHeader(const ByteSource& source, const EntryData& data, uint8_t header[12]) {
  return data.length >= kEncryptionHeaderLength && source.ReadAt(data.offset, header, kEncryptionHeaderLength);
}

std::string CheckDataDescriptor(const ByteSource& source, const DirectoryEntry& entry, const EntryData& data) {
  uint64_t at = data.offset + data.length;
  uint64_t room = data.limit - at;
  uint8_t bytes[24];
  // The longest form is 4 signature, 4 CRC and 16 size bytes; near the directory fewer are read.
  size_t n = static_cast<size_t>(room < sizeof bytes ? room : sizeof bytes);
  if (!source.ReadAt(at, bytes, n)) return std::string(engine_texts::Unreadable);
  ByteCursor c(bytes, n);
  uint32_t first = c.uint32();
  uint32_t crc = first == kDataDescriptorSignature ? c.uint32() : first;
  // The sizes must be present but are not compared. Unsigned with 4-byte sizes, 12 bytes are
  // needed, so a room of 10 fails.
  c.skip(data.local_zip64 ? 16 : 8);
  if (c.failed()) return std::string(engine_texts::DescriptorMissing);
  if (crc != entry.crc32) return std::string(engine_texts::DescriptorDisagrees);
  return {};
}

}  // namespace zipfmt
