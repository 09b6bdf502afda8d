// An archive on disk as random-access bytes, on a UTF-8 path: the wide API
// on Windows, POSIX elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zip/byte_source.h"

namespace zipfmt {

class InputFile final : public ByteSource {
 public:
  // Null when the path names no regular file that can be read.
  static std::unique_ptr<InputFile> Open(const std::string& path);
  ~InputFile() override;
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const override;

 private:
  InputFile() = default;
  intptr_t handle_ = -1;
  uint64_t size_ = 0;
};

}  // namespace zipfmt
