// The texts that the toolkit itself shows: the boxes' captions and buttons,
// and the failures of the window system.
#pragma once

#include <string>

namespace toolkit_texts {

inline constexpr char Ok[] = "OK";
inline constexpr char Confirm[] = "Confirm";
inline constexpr char Yes[] = "&Yes";
inline constexpr char No[] = "&No";
inline constexpr char Cancel[] = "Cancel";
inline constexpr char Password[] = "Password";
// A failure that is not one of ours and carries no message.
inline constexpr char UnexpectedFailure[] = "Unexpected failure";

// The system refused a window: out of window handles or desktop memory, or a
// class that did not register.
inline std::string WindowNotCreated(const std::string& window_class, unsigned long system_error) {
  return "Unable to create a window of the class " + window_class + " (system error " + std::to_string(system_error) +
         ")";
}

}  // namespace toolkit_texts
