// Small ZIP archives made in the test itself (PKWARE application note,
// 4.3.7 local header, 4.3.12 central header, 4.3.16 end record): stored
// entries with any name, so hostile names need no fixture file.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// MakeZip goes through the items once and grows two strings side by side: local headers with their
// names and data, and the central directory that points back at them. The directory is appended
// after the last item, and the end record closes the archive with the directory's size and start.
// Crc32 supplies the checksum that both headers of an item carry. Names and data go in unchecked
// and in the order given.
struct ZipItem {
  std::string name;  // as stored, bytes unchanged
  std::string data;
};

inline uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline std::string MakeZip(const std::vector<ZipItem>& items) {
  // Low byte first, as ZIP wants: 0x04034b50 goes out as 50 4b 03 04.
  auto put16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
  };
  constexpr uint32_t kDosTime = 0x6000, kDosDate = 0x5a21;  // 2025-01-01 12:00
  std::string out, central;
  for (const ZipItem& item : items) {
    // Taken before this item's header is appended, so it points at the header itself: 0 for the
    // first item, then 30 + 1 + 3 = 34 after a one-byte name with three bytes of data.
    const uint32_t offset = static_cast<uint32_t>(out.size()), crc = Crc32(item.data);
    const auto size = static_cast<uint32_t>(item.data.size());
    const auto name_length = static_cast<uint32_t>(item.name.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, 0);  // version, flags, stored
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    // Written twice because stored data is as long packed as unpacked.
    put32(out, size);
    put32(out, size);
    put16(out, name_length);
    put16(out, 0);
    out += item.name + item.data;
    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, 0);
    put16(central, kDosTime);
    put16(central, kDosDate);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, name_length);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);  // disk, internal and external attributes
    put32(central, offset);
    central += item.name;
  }
  // Must be read before the directory is appended, while the length of out is still where the
  // directory starts.
  const auto central_offset = static_cast<uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(items.size()));
  put16(out, static_cast<uint32_t>(items.size()));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, 0);
  return out;
}
