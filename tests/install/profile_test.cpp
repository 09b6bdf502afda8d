#include "install/profile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The profile functions write one line per key: the display lines are
// joined by the simulator's "\n" (backslash, n), never by a line break.
TEST(installer_profile, DescriptionIsOneLineOfSeveralDisplayLines) {
  const std::string_view text = installer_profile::DescriptionText;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos);
  EXPECT_NE(text.find("\\n"), std::string_view::npos);
}

TEST(installer_profile, DescriptionEscapesEverySlash) {
  const std::string text(installer_profile::DescriptionText);
  for (size_t i = text.find('/'); i != std::string::npos; i = text.find('/', i + 1)) {
    ASSERT_GT(i, 0u);
    EXPECT_EQ(text[i - 1], '\\') << "unescaped slash at " << i;
  }
  // The dates use the escaped slash.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\d\d\\/\d{4})")));
}

}  // namespace
