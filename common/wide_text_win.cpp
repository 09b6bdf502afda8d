/*
 * Converts text to and from UTF-16 and forms full paths, each with one Win32 call for the size and
 * a second that fills a string of that size; a failure in either gives an empty string.
 */
#include "common/wide_text.h"

#include <windows.h>

namespace common {
namespace {

UINT Win32CodePage(CodePage page) { return page == CodePage::Utf8 ? CP_UTF8 : CP_ACP; }

}  // namespace

std::wstring Widen(std::string_view text, CodePage from, OnInvalid on_invalid) {
  if (text.empty()) return {};
  // With the flag, an invalid sequence makes the sizing call return 0, which ends in the empty
  // result below.
  const DWORD flags = on_invalid == OnInvalid::Fail ? MB_ERR_INVALID_CHARS : 0;
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(Win32CodePage(from), flags, text.data(), length, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(Win32CodePage(from), flags, text.data(), length, wide.data(), n) != n) return {};
  return wide;
}

std::string Narrow(std::wstring_view text, CodePage to) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(Win32CodePage(to), 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string narrow(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(Win32CodePage(to), 0, text.data(), length, narrow.data(), n, nullptr, nullptr) != n)
    return {};
  return narrow;
}

std::wstring FullPath(const std::wstring& name) {
  if (name.empty()) return {};
  const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
  // The sizing call counts the terminator, a successful fill does not: C:\a gives 5, then 4. A
  // result of n or more means the path grew between the calls.
  if (got == 0 || got >= n) return {};
  full.resize(got);
  return full;
}

}  // namespace common
