// The one conversion between the narrow texts and the wide names Win32
// takes, against code points written out by hand.
#include "common/wide_text.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using common::CodePage;
using common::OnInvalid;

TEST(WideText, Utf8BecomesUtf16AndBack) {
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"nothing", "", L""},
      {"plain ASCII", "orvex_t.bmp", L"orvex_t.bmp"},
      {"two bytes", "caf\xC3\xA9.bmp", L"caf\u00E9.bmp"},
      {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
      {"beyond the first plane: a surrogate pair", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::Widen(c.utf8, CodePage::Utf8, OnInvalid::Fail), c.wide);
    EXPECT_EQ(common::Narrow(c.wide, CodePage::Utf8), c.utf8);
  }
}

TEST(WideText, InvalidUtf8IsReplacedOrRefusedAsAsked) {
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring replaced;
  } cases[] = {
      {"a sequence cut short", "a\xC3", L"a\uFFFD"},
      {"a lone continuation byte", "\x80z", L"\uFFFDz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::Widen(c.utf8, CodePage::Utf8, OnInvalid::Replace), c.replaced);
    // A name that is not what it says must not become another name.
    EXPECT_EQ(common::Widen(c.utf8, CodePage::Utf8, OnInvalid::Fail), L"");
  }
}

TEST(WideText, AnsiTextsGoThroughTheAnsiCodePage) {
  // Windows-1252 is the code page of the machines the tests run on; on
  // another one its bytes mean other letters.
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  EXPECT_EQ(common::Widen("Quell Air Lines \xE9\x80", CodePage::Ansi), L"Quell Air Lines \u00E9\u20AC");
  EXPECT_EQ(common::Narrow(L"\u00E9\u20AC", CodePage::Ansi), "\xE9\x80");
  EXPECT_EQ(common::Narrow(L"\u4E00", CodePage::Ansi), "?");  // not in the code page
}

TEST(WideText, FullPathsHaveBackslashesOnly) {
  EXPECT_EQ(common::FullPath(L"Z:/orx/data/UNZDLL.DLL"), L"Z:\\orx\\data\\UNZDLL.DLL");
  EXPECT_EQ(common::FullPath(L"C:\\a\\..\\b"), L"C:\\b");
  EXPECT_EQ(common::FullPath(L""), L"");
  wchar_t cwd[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  ASSERT_GT(n, 0u);
  std::wstring here(cwd, n);
  if (here.back() != L'\\') here += L'\\';
  EXPECT_EQ(common::FullPath(L".\\orx-qal-data\\UNZDLL.DLL"), here + L"orx-qal-data\\UNZDLL.DLL");
}

}  // namespace
