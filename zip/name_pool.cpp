/*
 * Packs names into heap blocks that are never resized, so a view stays valid even when blocks_
 * itself grows and moves its pointers.
 */
#include "zip/name_pool.h"

#include <cstring>

namespace zipfmt {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;

}  // namespace

std::string_view NamePool::Add(std::string_view bytes, std::string_view behind) {
  // "ab" with "c" behind needs 2 + 1 + 1 + 1 = 5 bytes; an empty behind adds nothing, not even its
  // NUL.
  const size_t need = bytes.size() + 1 + (behind.empty() ? 0 : behind.size() + 1);
  char* at;
  if (need > kBlockBytes) {
    // A block of its own, kept in front, so the block being filled stays last.
    blocks_.insert(blocks_.begin(), std::unique_ptr<char[]>(new char[need]));
    at = blocks_.front().get();
  } else {
    // What is left of the old block stays unused.
    if (capacity_ - used_ < need) {
      blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));
      used_ = 0;
      capacity_ = kBlockBytes;
    }
    at = blocks_.back().get() + used_;
    used_ += need;
  }
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  at[bytes.size()] = '\0';
  if (!behind.empty()) {
    std::memcpy(at + bytes.size() + 1, behind.data(), behind.size());
    at[bytes.size() + 1 + behind.size()] = '\0';
  }
  return {at, bytes.size()};
}

}  // namespace zipfmt
