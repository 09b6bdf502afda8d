// Canonical prefix codes as an encoder makes them (RFC 1951, 3.2.2), for
// the tests to write streams and to read tables with.
#pragma once

#include <cstdint>
#include <vector>

namespace prefix_codes {

// The code of each symbol, from its top bit, for the code lengths given.
inline std::vector<uint32_t> Canonical(const std::vector<unsigned>& lengths) {
  unsigned count[16] = {}, next[16] = {};
  for (unsigned l : lengths) ++count[l];
  count[0] = 0;
  for (unsigned bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  return codes;
}

// The code as the stream sends it, its top bit first: bit i of the result
// is the i-th bit read.
inline uint32_t AsRead(uint32_t code, unsigned length) {
  uint32_t read = 0;
  for (unsigned i = 0; i < length; ++i) read |= ((code >> (length - 1 - i)) & 1) << i;
  return read;
}

}  // namespace prefix_codes
