/*
 * Looks up the engine's entry points once, when the library object is built, and decides by a
 * handshake whether the library shares our interface.
 */
#include "archive/engine_library.h"

// handle_ must be set before the body runs, because Symbol reads it.
EngineLibrary::EngineLibrary(void* handle) : handle_(handle) {
  exec_ = reinterpret_cast<UnzDllExecFn>(Symbol("UnzDllExec"));
  version_ = reinterpret_cast<GetUnzDllVersionFn>(Symbol("GetUnzDllVersion"));
  interface_ = reinterpret_cast<UnzDllInterfaceFn>(Symbol("UnzDllInterface"));
}

bool EngineLibrary::Describe(UnzInterface& answer) const {
  if (!interface_) return false;
  answer = UnzInterface{};
  // The size goes in before the call, telling the library how large our structure is.
  answer.size = sizeof answer;
  return interface_(&answer) == 1;
}

bool EngineLibrary::SpeaksOurInterface() const {
  UnzInterface answer;
  if (!Describe(answer)) return false;
  // Every layout that crosses the boundary must be the one we were built with.
  return answer.magic == UNZ_INTERFACE_MAGIC && answer.request_size == sizeof(UnzRequest) &&
         answer.request_version == UNZ_REQUEST_VERSION && answer.callback_info_size == sizeof(UnzCallbackInfo);
}
