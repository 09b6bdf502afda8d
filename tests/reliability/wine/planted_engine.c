/* A library planted where the installer must not look: named UNZDLL.DLL,
 * with the engine's two entry points, it leaves a marker file the moment it
 * is loaded, at the path in ORX_PLANTED_MARKER (inherited from the driver). */
#include <windows.h>

#include "engine/unzdll.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    char marker[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("ORX_PLANTED_MARKER", marker, sizeof marker);
    if (n > 0 && n < sizeof marker) {
      HANDLE h = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  return TRUE;
}

__declspec(dllexport) int32_t UNZ_API UnzDllExec(const UnzRequest* request) {
  (void)request;
  return 0;
}

__declspec(dllexport) int32_t UNZ_API GetUnzDllVersion(void) { return UNZ_ENGINE_VERSION; }
