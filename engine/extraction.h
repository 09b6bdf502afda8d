// One extraction request, from the directory read to the files renamed
// into place.
#pragma once

#include <cstdint>

#include "engine/unzdll.h"
#include "zip/byte_source.h"

namespace zipfmt {

// Performs a request already checked for its size and version; returns the
// number of files written. Every problem goes to the request's callback.
int32_t Extract(const UnzRequest& request);

// The same over archive bytes at hand (the fuzzer's way in).
int32_t Extract(const UnzRequest& request, const ByteSource& archive);

}  // namespace zipfmt
