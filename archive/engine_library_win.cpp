#include <windows.h>

#include "archive/engine_library.h"
#include "common/wide_text.h"

std::unique_ptr<EngineLibrary> EngineLibrary::Load(const std::string& path, std::string* why) {
  // LoadLibraryEx takes a full path with backslashes only.
  const std::wstring full = common::FullPath(common::Widen(path, common::CodePage::Utf8, common::OnInvalid::Fail));
  if (full.empty()) {
    if (why) *why = "not a path: " + path;
    return nullptr;
  }
  // No "insert the disk" or "cannot find the file" box may stop the install.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The library's own imports come from its folder and the system folder
  // only. Windows 7 without its loader update refuses these flags; there the
  // altered search still looks beside the library before anywhere else.
  HMODULE module =
      LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  SetErrorMode(previous);
  if (!module) {
    if (why) *why = "LoadLibraryEx failed with error " + std::to_string(error);
    return nullptr;
  }
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(module));
}

EngineLibrary::~EngineLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* EngineLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
