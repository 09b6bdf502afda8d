#include <gtest/gtest.h>

#include <string>

#include "zip/name_rules.h"

namespace {

TEST(NameRules, UnsafeComponents) {
  // Device names count in either case, with an extension, and with a blank before the dot, as in
  // "nul .txt". The last two end in UTF-8 superscript digits, which Windows takes as port numbers
  // too.
  const char* unsafe[] = {"",
                          ".",
                          "..",
                          "a:b",
                          "a<b",
                          "a>b",
                          "a\"b",
                          "a|b",
                          "a?b",
                          "a*b",
                          "a\\b",
                          "a/b",
                          "tab\there",
                          "dot.",
                          "blank ",
                          "CON",
                          "con",
                          "Con.txt",
                          "nul .txt",
                          "PRN",
                          "aux.h",
                          "COM1",
                          "com9.log",
                          "LPT1",
                          "lpt9",
                          "CONIN$",
                          "conout$.x",
                          "COM\xc2\xb9",
                          "lpt\xc2\xb3.txt"};
  for (const char* name : unsafe) EXPECT_FALSE(zipfmt::UnsafeNameReason(name).empty()) << '"' << name << '"';
  // Near misses of the rules above: COM0 and COM10 lie outside 1 to 9, and leading dots are
  // allowed where a trailing one is not. One literal is split after \x9f because the e that
  // follows is a hex digit and would join the escape.
  const char* safe[] = {"a",
                        "texture.bmp",
                        ".hidden",
                        "..x",
                        "COM0",
                        "COM10",
                        "LPT",
                        "console.txt",
                        "nul-x",
                        "CONIN",
                        "con_",
                        "Gr\xc3\xb6\xc3\x9f"
                        "e.txt",
                        "a b",
                        "x.y.z"};
  for (const char* name : safe) EXPECT_EQ(zipfmt::UnsafeNameReason(name), "") << '"' << name << '"';
}

TEST(NameRules, Specs) {
  // A pattern without a separator is held against the last component, so "*.bmp" finds
  // textures/A.BMP. The final row has no b to find, and plain backtracking over its many stars
  // would take exponential time.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a/b/c", true},
      {"*", "a/b.txt", true},
      {"*.bmp", "textures/A.BMP", true},
      {"*.bmp", "textures/a.bmpx", false},
      {"?.bmp", "b.bmp", true},
      {"?.bmp", "\xc3\xb6.bmp", true},  // one character, two bytes
      {"??.bmp", "\xc3\xb6.bmp", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"textures/*.bmp", "textures/a.bmp", true},
      {"textures/*.bmp", "other/a.bmp", false},
      {"textures\\*", "textures/a.bmp", true},
      {"tex*", "textures/a.bmp", false},  // no separator: the bare name
      {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zipfmt::MatchesSpec(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

// Two entries are taken as one file's unless their names surely differ.
TEST(NameRules, NamesThatMayLeadToOneFile) {
  struct Case {
    const char* a;
    const char* b;
    bool may;
  } cases[] = {
      {"day/texture.bmp", "night/texture.bmp", true},  // folders apart: bare names make them one
      {"texture.BMP", "TEXTURE.bmp", true},
      {"textures\\a.bmp", "a.bmp", true},
      {"textures/", "textures", true},
      {"a.bmp", "b.bmp", false},
      {"a.bmp", "a.bmpx", false},
      {"texture.bmp", "textures/", false},
      {"\xc3\x89t\xc3\xa9.bmp", "\xc3\xa9t\xc3\xa9.bmp", true},  // Windows ignores the case of these letters too
      {"\xc3\xa9.bmp", "a.bmp", true},
      {"ORVEX_~1.BMP", "orvex_texture.bmp", true},  // the other's 8.3 alias
  };
  for (const Case& c : cases) {
    // Asked both ways round, since the folder or the alias stands in just one of the two names.
    EXPECT_EQ(zipfmt::MayNameOneFile(c.a, c.b), c.may) << c.a << " ~ " << c.b;
    EXPECT_EQ(zipfmt::MayNameOneFile(c.b, c.a), c.may) << c.b << " ~ " << c.a;
  }
}

TEST(NameRules, SplitsOnBothSeparators) {
  std::vector<std::string_view> parts{"left over"};
  zipfmt::SplitEntryName("a/b\\c", parts);
  EXPECT_EQ(parts, (std::vector<std::string_view>{"a", "b", "c"}));
  zipfmt::SplitEntryName("/x", parts);
  EXPECT_EQ(parts, (std::vector<std::string_view>{"", "x"}));
  zipfmt::SplitEntryName("x", parts);
  EXPECT_EQ(parts, (std::vector<std::string_view>{"x"}));
}

TEST(NameRules, LastPartBeginsAfterTheLastSeparator) {
  struct Case {
    const char* path;
    size_t at;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 0},
      {"a/b", 2},
      {"abcdefgh", 0},
      {"abcdefg/", 8},
      {"/abcdefgh", 1},
      {"abcdefgh/ijklmnopq", 9},
      {"a\\bcdefghijklmnopqrstu", 2},
      {"abcdefghijklmnop/", 17},
      {"x/abcdefghijklmnop", 2},
      {"abcdefgh\\abcdefgh", 9},
      {"C:\\work\\out/orx_qal_m00000.dat", 12},
      {"\xc3\xa9t\xc3\xa9\xaf\xdc\x2e\x5d\x0f\x7f\xff.bmp", 0},  // bytes near '/' and '\\', and above 0x7F
  };
  for (const Case& c : cases) EXPECT_EQ(zipfmt::LastPartAt(c.path), c.at) << '"' << c.path << '"';
  // One separator at every place in paths across the words of eight.
  for (char separator : {'/', '\\'}) {
    for (size_t size = 1; size <= 40; ++size) {
      for (size_t place = 0; place < size; ++place) {
        std::string path(size, '\xaf');
        path[place] = separator;
        EXPECT_EQ(zipfmt::LastPartAt(path), place + 1) << size << " " << place;
      }
    }
  }
}

}  // namespace
