// The walkthrough for the demo: the installer from start to end, a
// screenshot of every window it shows and the answer a user would give.
#pragma once

#include <string>

// 0 when the program went through its windows and ended with exit code 0;
// otherwise 1, with the reason in `error`.
int Walkthrough(const std::string& program, const std::string& folder, const std::string& shots, std::string& error);
