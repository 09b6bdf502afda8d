/*
 * Keeps the newest output in a ring: Append writes at next_ and wraps round to the start, and
 * CopyFrom counts back from next_, so both rely on it marking the end of the data.
 */
#include "deflate/window.h"

#include <cstring>

#include "deflate/checked.h"

namespace flate {

static_assert((Window::kSize & (Window::kSize - 1)) == 0, "positions wrap by a mask");

void Window::Append(const uint8_t* data, size_t n) {
  if (n >= kSize) {
    std::memcpy(ring_, data + n - kSize, kSize);
    next_ = 0;
    have_ = kSize;
    return;
  }
  size_t first = kSize - next_;
  if (first > n) first = n;
  std::memcpy(ring_ + next_, data, first);
  std::memcpy(ring_, data + first, n - first);
  next_ = (next_ + n) & (kSize - 1);
  have_ = have_ + n < kSize ? have_ + n : kSize;
}

void Window::CopyFrom(size_t distance, uint8_t* out, size_t n) const {
  FLATE_CHECK(n <= distance && distance <= have_);
  // Adding kSize first keeps the unsigned sum from going below zero: next_ 10 and distance 30 give
  // 32748.
  size_t from = (next_ + kSize - distance) & (kSize - 1);
  while (n > 0) {  // the ring in at most two pieces
    size_t piece = kSize - from < n ? kSize - from : n;
    std::memcpy(out, ring_ + from, piece);
    out += piece;
    n -= piece;
    from = 0;
  }
}

}  // namespace flate
