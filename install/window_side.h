// The one narrow interface through which the installation core reaches the
// window side: the boxes, the status line, the buttons, the gauge, the
// description text, and what the archive component needs.
#pragma once

#include <string>

#include "archive/archive_host.h"

enum class ModalAnswer { Yes, No, Cancel };

class WindowSide : public ArchiveHost {
 public:
  // The confirmation dialog (Yes, No, Cancel; Escape and the close box answer Cancel).
  virtual ModalAnswer Confirm(const std::string& question) = 0;
  // The status line Label2.
  virtual void SetStatus(const std::string& text) = 0;
  virtual void DisableInstall() = 0;  // Button1
  virtual void EnableCancel() = 0;    // Button2
  // Gauge1's progress value; the gauge clamps to 0..100 and redraws at once.
  virtual int GaugeProgress() = 0;
  virtual void SetGaugeProgress(int value) = 0;
  // The whole text of the hidden text box Memo1.
  virtual std::string DescriptionText() = 0;
};
