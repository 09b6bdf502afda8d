// The last 32 KiB of a stream's output, kept from one call of the decoder to
// the next for the matches that reach back past the current output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deflate/deflate_format.h"

namespace flate {

class Window {
 public:
  static constexpr size_t kSize = kWindowSize;

  // Adds output after what it holds; only the last kSize bytes stay.
  void Append(const uint8_t* data, size_t n);
  // Copies n bytes that start distance bytes before its end into out;
  // n <= distance <= size().
  void CopyFrom(size_t distance, uint8_t* out, size_t n) const;
  // The output it holds: all there was, up to kSize.
  size_t size() const { return have_; }
  void Clear() { have_ = next_ = 0; }

 private:
  uint8_t ring_[kSize];
  size_t have_ = 0;  // bytes held
  size_t next_ = 0;  // where the next byte goes
};

}  // namespace flate
