// Random access to an archive's bytes: a file, or memory for tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zipfmt {

// A buffer for reads to fill, its pages touched first. A read into pages
// never touched, while other threads did the same, took 2 to 4.5 ms for
// 512 KB under Wine (25 us once touched), and was slower natively as well:
// each page was then faulted in inside the read.
inline std::unique_ptr<uint8_t[]> NewReadBuffer(size_t n) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[n]);
  volatile uint8_t* bytes = buffer.get();
  for (size_t at = 0; at < n; at += 4096) bytes[at] = 0;
  return buffer;
}

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n != 0) std::memcpy(buffer, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace zipfmt
