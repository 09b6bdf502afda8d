// The engine's two entry points. Nothing may leave them but a return value:
// an exception that escaped into the caller's frames would be undefined.
#include "engine/unzdll.h"

#include <cstddef>
#include <exception>
#include <string>

#include "engine/engine_texts.h"
#include "engine/extraction.h"
#include "engine/extraction_reports.h"

extern "C" {

int32_t UNZ_API UnzDllExec(const UnzRequest* request) {
  if (!request || request->size < sizeof(UnzRequest) || request->version != UNZ_REQUEST_VERSION ||
      !request->archive_path || !*request->archive_path)
    return -1;
  const char* what = engine_texts::UnknownFault.data();  // a literal: ends in its zero
  try {
    return zipfmt::Extract(*request);
  } catch (const std::exception& fault) {
    what = fault.what();
  } catch (...) {
  }
  // Extract reports the faults it knows; this is the last line, and the
  // caller hears of it before the request ends.
  try {
    zipfmt::Reports(*request).Message(UNZ_ERR_INTERNAL, engine_texts::EndedEarly(what));
  } catch (...) {
  }
  return 0;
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
