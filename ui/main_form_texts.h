// The texts of the main window.
#pragma once

namespace MainFormTexts {
inline constexpr char Caption[] = "orx-qal-Install v1.0";
inline constexpr char Status[] = "Press install...";
inline constexpr char Progress[] = "Progress:";
inline constexpr char Cancel[] = "Cancel";
inline constexpr char Install[] = "Install";
}  // namespace MainFormTexts
