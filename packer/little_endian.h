// The packer's writers of little-endian fields, as ZIP records and Windows
// resources store them.
#pragma once

#include <cstdint>
#include <string>

namespace little_endian {

inline void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace little_endian
