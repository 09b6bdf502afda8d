#include <gtest/gtest.h>

#include "engine/name_rules.h"

namespace {

TEST(NameRules, UnsafeComponents) {
  const char* unsafe[] = {"", ".", "..", "a:b", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\\b", "a/b",
                          "tab\there", "dot.", "blank ", "CON", "con", "Con.txt", "nul .txt", "PRN", "aux.h",
                          "COM1", "com9.log", "LPT1", "lpt9", "CONIN$", "conout$.x", "COM\xc2\xb9", "lpt\xc2\xb3.txt"};
  for (const char* name : unsafe) EXPECT_FALSE(zipfmt::UnsafeNameReason(name).empty()) << '"' << name << '"';
  const char* safe[] = {"a", "texture.bmp", ".hidden", "..x", "COM0", "COM10", "LPT", "console.txt", "nul-x",
                        "CONIN", "con_", "Gr\xc3\xb6\xc3\x9f" "e.txt", "a b", "x.y.z"};
  for (const char* name : safe) EXPECT_EQ(zipfmt::UnsafeNameReason(name), "") << '"' << name << '"';
}

TEST(NameRules, Specs) {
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
  for (const Case& c : cases) EXPECT_EQ(zipfmt::MatchesSpec(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(NameRules, SplitsOnBothSeparators) {
  EXPECT_EQ(zipfmt::SplitEntryName("a/b\\c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(zipfmt::SplitEntryName("/x"), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(zipfmt::SplitEntryName("x"), (std::vector<std::string>{"x"}));
}

}  // namespace
