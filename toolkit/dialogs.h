// The boxes: the message box, the confirmation dialog, the error box and
// the password dialog. Each is modal: every other window of the program is
// disabled while it is open.
#pragma once

#include <optional>
#include <string>

// The application title as caption, no icon, no sound, "OK" as default and
// cancel button. Returns when closed, however it was closed.
void ShowMessageBox(const std::string& text);
// "Confirm", the question-mark icon, "&Yes" (focused, default), "&No" and
// "Cancel" (the cancel button). Returns the id of the button chosen: IDYES,
// IDNO, or IDCANCEL, which Escape and the close box answer too.
int ShowConfirmation(const std::string& question);
// The system's message box with its stop icon and sound, for a failure.
void ShowErrorBox(const std::string& message);
// A masked entry of at most 80 characters; OK hands over the text, every
// other way out hands over none.
std::optional<std::string> AskPassword(const std::string& prompt);
