// One thread's reads through a window over a larger source: the local
// headers and small entries of an archive lie close together, and one read
// of the window serves many of them instead of a system call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zip/byte_source.h"

namespace zipfmt {

class ReadWindow final : public ByteSource {
 public:
  // A window of size bytes, taken from the heap at the first read. Not to be
  // shared between threads: every read may move the window.
  ReadWindow(const ByteSource& source, size_t size) : source_(source), size_(size) {}
  uint64_t Size() const override { return source_.Size(); }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override;

 private:
  const ByteSource& source_;
  const size_t size_;
  mutable std::unique_ptr<uint8_t[]> bytes_;
  mutable uint64_t start_ = 0;  // the source's offset of bytes_[0]
  mutable size_t filled_ = 0;   // the bytes of the window that hold the source's
};

}  // namespace zipfmt
