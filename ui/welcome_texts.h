// The texts of the welcome window.
#pragma once

namespace WelcomeTexts {
inline constexpr char Caption[] = "Welcome to the Orvex Brisko install program";
inline constexpr char Cancel[] = "Cancel";
inline constexpr char Next[] = "&Next >";

// One entry per line; the blanks at line ends are part of the text.
inline constexpr const char* Lines[] = {
    "",
    "Welcome to the Orvex Quell Air Lines install program.",
    "This program will install the Quell Air Lines  on your ",
    "Brisko's Keswin Orvex.",
    "",
    "It is strongly recommended that you exit all Windows ",
    "programs before running this install program.",
    "",
    "To install the Quell Air Lines on your Keswin Orvex you ",
    "must copy the install file and the folder \"orx-qal-data\" in the ",
    "main folder of the Keswin Orvex which includes the ",
    "\"Aircraft.cfg\" file.",
    "Then start the install program there.",
    "",
    "Click Cancel to quit Install program.",
    "Click Next to continue with the install program.",
    "",
    "Note: ",
    "Under no circumstances will Brisko be liable for ",
    "any damages or losses arising from the use or misuse of this ",
    "software. ",
    "If you use this software, you agree to these terms.",
    "",
};
}  // namespace WelcomeTexts
