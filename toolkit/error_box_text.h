// The text of the error box for a failure's message.
#pragma once

#include <string>

// A full stop is appended when the message is not empty and its last
// character's code is above that of the full stop (letters, digits, ":",
// "\"); messages ending in ".", "!", ")", a blank or a quote stay unchanged.
std::string ErrorBoxText(const std::string& message);
