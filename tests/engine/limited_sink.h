// A sink that takes bytes up to a limit, then fails as a full disk does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/entry_reader.h"

class LimitedSink : public zipfmt::EntrySink {
 public:
  explicit LimitedSink(size_t limit) : limit_(limit) {}
  bool Write(const uint8_t* data, size_t n) override {
    if (n > limit_ - taken.size()) return false;
    taken.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  std::string taken;

 private:
  size_t limit_;
};
