// Where the program's livery description comes from: the installer carries
// it as a resource in its own file, put there by the packer.
#pragma once

#include <optional>
#include <string>

// The description file's text, and the author's own welcome text when the
// livery has one (else empty). Nothing when the program carries no livery.
struct OwnLiveryTexts {
  std::string description, welcome;
};
std::optional<OwnLiveryTexts> ReadOwnLiveryTexts();

// The names of the two resources (RT_RCDATA).
inline constexpr wchar_t kLiveryResource[] = L"LIVERY";
inline constexpr wchar_t kWelcomeResource[] = L"WELCOME";
