// The welcome window's texts, filled from the livery's values: one template
// for every livery, or the author's own text in its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "install/livery_values.h"

// The caption of the welcome window.
std::string WelcomeCaption(const LiveryValues& livery);

// The text of the welcome window, its lines joined with CR LF. An author's
// own text (empty for none) replaces the template; the same {names} are
// filled in both.
std::string WelcomeText(const LiveryValues& livery, std::string_view own_text);

// The names a welcome text may hold, "{name} {version} ...".
std::string KnownWelcomeNames();

// Each {word} of an author's text that names no value, with its line.
struct WelcomeName {
  size_t line;
  std::string name;
};
std::vector<WelcomeName> UnknownWelcomeNames(std::string_view own_text);

// The welcome window shows about this many characters a line and wraps
// the rest: its text box is 280 pixels wide, its font's characters 5 on
// average.
inline constexpr size_t kWelcomeLineWidth = 55;
