/*
 * Answers the component's file tests and name conversions through the Windows API. Names are
 * widened from ANSI, handled as wide text and handed on as UTF-8, with Attributes behind both the
 * file and the folder test. The engine's fallback folders stay in ANSI, since FindEngine joins
 * them as installer names.
 */
#include "archive/archive_platform.h"

#include <windows.h>

#include "common/wide_text.h"

namespace archive_platform {
namespace {

std::wstring Wide(const std::string& ansi) { return common::Widen(ansi, common::CodePage::Ansi); }
std::string Utf8(const std::wstring& wide) { return common::Narrow(wide, common::CodePage::Utf8); }

std::wstring FullWide(const std::string& name) { return common::FullPath(Wide(name)); }

DWORD Attributes(const std::string& name) {
  const std::wstring wide = Wide(name);
  // An empty name counts as missing, so IsFile and IsFolder both answer false for it.
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

// "C:\Game\setup.exe" gives "C:\Game"; a name without a separator gives an empty text.
std::string Folder(const std::string& file) {
  const size_t cut = file.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : file.substr(0, cut);
}

// Compares full paths without regard to case, after trailing separators are cut. The limit of 3
// keeps the backslash of a root such as "C:\".
bool IsCurrentFolder(const std::string& folder) {
  std::wstring a = FullWide(folder), b = FullWide(".");
  for (std::wstring* w : {&a, &b})
    while (w->size() > 3 && (w->back() == L'\\' || w->back() == L'/')) w->pop_back();
  return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool IsFile(const std::string& name) {
  const DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& name) {
  const DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string EngineText(const std::string& ansi) { return Utf8(Wide(ansi)); }

std::string InstallerText(const std::string& utf8) {
  return common::Narrow(common::Widen(utf8, common::CodePage::Utf8), common::CodePage::Ansi);
}

std::string EnginePath(const std::string& name) { return Utf8(FullWide(name)); }

std::string CurrentFolder() {
  // The first call returns the size with the terminator, the second the length without it:
  // "C:\Game" gives 8, then 7. If the directory changed to a longer one in between, got is not
  // below n and the result is empty.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring out(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, out.data());
  if (got == 0 || got >= n) return {};
  out.resize(got);
  return Utf8(out);
}

std::vector<std::string> FallbackEngineFolders() {
  std::vector<std::string> folders;
  char buf[MAX_PATH];
  // A path cut to fit the buffer returns MAX_PATH, which the test below turns away.
  const DWORD exe = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  // Not when it is the current directory, as it is when the installer stands
  // in the aircraft's folder as meant: anyone may have put a library there.
  if (exe > 0 && exe < MAX_PATH && !IsCurrentFolder(Folder(std::string(buf, exe))))
    folders.push_back(Folder(std::string(buf, exe)));
  const UINT sys = GetSystemDirectoryA(buf, MAX_PATH);
  if (sys > 0 && sys < MAX_PATH) folders.emplace_back(buf, sys);
  return folders;
}

}  // namespace archive_platform
