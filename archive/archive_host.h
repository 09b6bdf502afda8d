// What the archive component needs of the window that owns it.
#pragma once

#include <optional>
#include <string>

class ArchiveHost {
 public:
  virtual ~ArchiveHost() = default;
  // The component's own report of a problem, in a message box with OK.
  virtual void ShowMessage(const std::string& text) = 0;
  // The password dialog: the typed text, or nothing when the user gave none.
  virtual std::optional<std::string> AskPassword(const std::string& prompt) = 0;
  // Lets the window loop handle every pending window message.
  virtual void ProcessMessages() = 0;
  // The hourglass cursor on (true) or back off (false).
  virtual void SetBusyCursor(bool busy) = 0;
  // The owner of any window the engine opens (an HWND), or null.
  virtual void* OwnerWindow() = 0;
};
