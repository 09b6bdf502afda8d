// The engine's two entry points. Nothing may leave them but a return value:
// an exception that escaped into the caller's frames would be undefined.
#include "engine/unzdll.h"

#include <cstddef>

#include "engine/extraction.h"

extern "C" {

int32_t UNZ_API UnzDllExec(const UnzRequest* request) {
  if (!request || request->size < sizeof(UnzRequest) || request->version != UNZ_REQUEST_VERSION ||
      !request->archive_path || !*request->archive_path)
    return -1;
  try {
    return zipfmt::Extract(*request);
  } catch (...) {
    return 0;  // Extract reports its own faults; this is the last line
  }
}

int32_t UNZ_API GetUnzDllVersion(void) { return UNZ_ENGINE_VERSION; }

int32_t UNZ_API UnzDllInterface(UnzInterface* answer) {
  if (!answer || answer->size < sizeof(UnzInterface)) return 0;
  answer->magic = UNZ_INTERFACE_MAGIC;
  answer->request_size = sizeof(UnzRequest);
  answer->request_version = UNZ_REQUEST_VERSION;
  answer->callback_info_size = sizeof(UnzCallbackInfo);
  return 1;
}

}
