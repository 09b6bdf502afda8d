// Little-endian parsing over a byte range that never reads past its end: a
// short read sets the failed flag and yields zeros, so a parser checks once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zipfmt {

class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool failed() const { return failed_; }
  size_t remaining() const { return failed_ ? 0 : size_ - pos_; }

  uint8_t uint8() { return static_cast<uint8_t>(take(1)); }
  uint16_t uint16() { return static_cast<uint16_t>(take(2)); }
  uint32_t uint32() { return static_cast<uint32_t>(take(4)); }
  uint64_t uint64() { return take(8); }

  // The next n bytes as their own cursor; an empty failed one when short.
  ByteCursor sub(size_t n) {
    if (!ensure(n)) return ByteCursor(nullptr, 0, true);
    ByteCursor part(data_ + pos_, n);
    pos_ += n;
    return part;
  }

  std::string bytes(size_t n) {
    if (!ensure(n)) return {};
    std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }

  // The same bytes, not copied: valid as long as the range is.
  std::string_view chars(size_t n) {
    if (!ensure(n)) return {};
    std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }

  void skip(size_t n) {
    if (ensure(n)) pos_ += n;
  }

 private:
  ByteCursor(const uint8_t* data, size_t size, bool failed) : data_(data), size_(size), failed_(failed) {}

  bool ensure(size_t n) {
    if (failed_ || n > size_ - pos_) failed_ = true;
    return !failed_;
  }

  uint64_t take(size_t n) {
    if (!ensure(n)) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return value;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace zipfmt
