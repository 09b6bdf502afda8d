// The bytes of a directory's entry names, packed into a few large blocks:
// two small allocations per entry cost more than the names themselves, and
// a name never moves once added, so the entries can point at it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zipfmt {

class NamePool {
 public:
  NamePool() = default;
  NamePool(NamePool&&) = default;
  NamePool& operator=(NamePool&&) = default;
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  // A copy of bytes, followed by a NUL, alive as long as the pool; a copy
  // of behind and a NUL follow that.
  std::string_view Add(std::string_view bytes, std::string_view behind = {});

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;  // the last one is being filled
  size_t used_ = 0;                              // of the last block
  size_t capacity_ = 0;
};

}  // namespace zipfmt
