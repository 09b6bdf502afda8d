// The welcome window's texts, filled from the livery's values: one template
// for every livery, or the author's own text in its place.
#pragma once

#include <string>
#include <string_view>

#include "install/livery_values.h"

// The caption of the welcome window.
std::string WelcomeCaption(const LiveryValues& livery);

// The text of the welcome window, its lines joined with CR LF. An author's
// own text (empty for none) replaces the template; the same {names} are
// filled in both.
std::string WelcomeText(const LiveryValues& livery, std::string_view own_text);
