// The installation core's view of the main window: its boxes, status line,
// buttons, gauge and hidden description text.
#pragma once

#include "install/window_side.h"

class TForm1;

class MainWindowSide : public WindowSide {
 public:
  explicit MainWindowSide(TForm1& form) : form_(form) {}

  void ShowMessage(const std::string& text) override;
  ModalAnswer Confirm(const std::string& question) override;
  void SetStatus(const std::string& text) override;
  void DisableInstall() override;
  void EnableCancel() override;
  int GaugeProgress() override;
  void SetGaugeProgress(int value) override;
  std::string DescriptionText() override;

 private:
  TForm1& form_;
};
