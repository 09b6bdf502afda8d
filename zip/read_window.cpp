#include "zip/read_window.h"

#include <algorithm>
#include <cstring>

namespace zipfmt {

bool ReadWindow::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  if (n == 0) return offset <= source_.Size();
  if (offset >= start_ && offset - start_ < filled_ && n <= filled_ - (offset - start_)) {
    std::memcpy(buffer, bytes_.get() + (offset - start_), n);
    return true;
  }
  // A large read gains nothing from the window but a copy.
  if (n > size_ / 4) return source_.ReadAt(offset, buffer, n);
  const uint64_t total = source_.Size();
  if (offset > total || n > total - offset) return false;
  if (!bytes_) bytes_ = NewReadBuffer(size_);
  // A read more than a window's length past the last window jumped over
  // bytes that a whole window would have read in vain (a local header every
  // few megabytes): it reads little more than itself.
  const bool jumped = filled_ != 0 && (offset < start_ || offset - start_ >= filled_ + size_);
  const size_t fill = jumped ? std::max(n, size_ / 64) : size_;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(fill, total - offset));
  filled_ = 0;
  if (!source_.ReadAt(offset, bytes_.get(), want)) return false;
  start_ = offset;
  filled_ = want;
  std::memcpy(buffer, bytes_.get(), n);
  return true;
}

}  // namespace zipfmt
