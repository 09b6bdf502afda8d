// The box an installer without a usable livery shows: a damaged description
// may hold hundreds of faults, each line as long as the line that has it,
// and the box must still fit a screen and keep its OK button in reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/program_texts.h"

namespace {

const std::string kFirst = "This installer holds no valid livery, so it installs nothing and changes no file.\n";
const std::string kLast =
    "Make the installer again from the livery's folder with the livery kit's packer (orx-pack.exe).";

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> why;
  for (int i = 1; i <= count; ++i) why.push_back("fault " + std::to_string(i));
  return why;
}

TEST(NoLiveryBox, ListsAFewFaultsAndCountsTheRest) {
  struct Case {
    const char* name;
    std::vector<std::string> why;
    std::string listed;
  };
  const std::string x300(300, 'x');
  const std::vector<Case> cases = {
      {"one fault",
       {"This installer carries no livery description."},
       "This installer carries no livery description.\n"},
      {"ten faults, all shown", Numbered(10),
       "fault 1\nfault 2\nfault 3\nfault 4\nfault 5\nfault 6\nfault 7\nfault 8\nfault 9\nfault 10\n"},
      {"eleven faults", Numbered(11),
       "fault 1\nfault 2\nfault 3\nfault 4\nfault 5\nfault 6\nfault 7\nfault 8\nfault 9\nfault 10\n"
       "and 1 more problem\n"},
      {"five hundred faults", Numbered(500),
       "fault 1\nfault 2\nfault 3\nfault 4\nfault 5\nfault 6\nfault 7\nfault 8\nfault 9\nfault 10\n"
       "and 490 more problems\n"},
      {"a fault naming a very long key",
       {"livery.cfg, [package] " + x300 + ": no such key"},
       "livery.cfg, [package] " + std::string(155, 'x') + "...\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(program_texts::NoLiveryBox(c.why), kFirst + c.listed + kLast) << c.name;
}

}  // namespace
