// The texts of the main window.
#pragma once

#include <string>

#include "install/livery_values.h"

namespace main_form_texts {
// The name Abc and version 1.2 give "Abc-Install v1.2"; the other texts are fixed, so only this
// one is a function.
inline std::string Caption(const LiveryValues& livery) { return livery.name + "-Install v" + livery.version; }
inline constexpr char Status[] = "Press install...";
inline constexpr char Progress[] = "Progress:";
inline constexpr char Cancel[] = "Cancel";
inline constexpr char Install[] = "Install";
}  // namespace main_form_texts
