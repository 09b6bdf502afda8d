#include "install/profile.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DisplayLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

TEST(installer_profile, DescriptionIsOneLineOfSevenDisplayLines) {
  const std::string_view text = installer_profile::DescriptionText;
  EXPECT_EQ(text.size(), 234u);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos);

  std::vector<size_t> lengths;
  for (const auto& line : DisplayLines(text)) lengths.push_back(line.size());
  EXPECT_EQ(lengths, (std::vector<size_t>{63, 38, 34, 49, 0, 17, 21}));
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

TEST(installer_profile, EntryStepsSumToThirtySix) {
  const auto& e = installer_profile::Entry;
  EXPECT_EQ(std::accumulate(e.begin(), e.end(), 0, [](int sum, const auto& row) { return sum + row.gauge_step; }), 36);
  EXPECT_EQ(e.front().key, "title");
  EXPECT_EQ(e.back().key, "atc_flight_number");
}

}  // namespace
