// The one narrow interface through which the installation core reaches the
// window side: the boxes, the status line, the buttons, the gauge and the
// description text. The archive component has an interface of its own
// (archive/archive_host.h), which the core never goes through.
#pragma once

#include <string>

// What the user answered to the confirmation dialog.
enum class ModalAnswer { Yes, No, Cancel };

class WindowSide {
 public:
  virtual ~WindowSide() = default;
  // The message box with its one OK button; returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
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
