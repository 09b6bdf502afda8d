// The texts of the welcome window; its caption and its text are the
// livery's (install/welcome_text.h).
#pragma once

namespace welcome_texts {
inline constexpr char Cancel[] = "Cancel";
inline constexpr char Next[] = "&Next >";
}  // namespace welcome_texts
