// The request the reference tests and the round-trip fuzzer hand the
// engine: every file entry, existing files replaced, events to callback.
#pragma once

#include <string>

#include "engine/unzdll.h"

namespace reference {

inline UnzRequest ExtractionRequest(const std::string& archive, const std::string& base, UnzCallback callback,
                                    void* context) {
  UnzRequest request = {};
  request.size = sizeof request;
  request.version = UNZ_REQUEST_VERSION;
  request.archive_path = archive.c_str();
  request.options = UNZ_OPT_OVERWRITE;
  request.callback = callback;
  request.context = context;
  request.base_dir = base.c_str();
  return request;
}

}  // namespace reference
