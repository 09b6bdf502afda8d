// The archive component's view of the main window: its own message boxes,
// the password dialog, the window loop while it works, the busy cursor.
#pragma once

#include "archive/archive_host.h"

class MainArchiveHost : public ArchiveHost {
 public:
  void ShowMessage(const std::string& text) override;
  std::optional<std::string> AskPassword(const std::string& prompt) override;
  void ProcessMessages() override;
  void SetBusyCursor(bool busy) override;
  void* OwnerWindow() override;
};
