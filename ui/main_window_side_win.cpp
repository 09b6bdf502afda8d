/*
 * Carries the installation core's calls to the controls of the form it was given. It holds only a
 * reference, so the form must outlive it; progress and description are read from the controls at
 * each call.
 */
#include "ui/main_window_side.h"

#include "toolkit/dialogs.h"
#include "ui/MainForm.h"

void MainWindowSide::ShowMessage(const std::string& text) { ShowMessageBox(text); }

ModalAnswer MainWindowSide::Confirm(const std::string& question) {
  switch (ShowConfirmation(question)) {
    case IDYES:
      return ModalAnswer::Yes;
    case IDNO:
      return ModalAnswer::No;
    // Every other result counts as Cancel, never as consent.
    default:
      return ModalAnswer::Cancel;
  }
}

void MainWindowSide::SetStatus(const std::string& text) { form_.Label2.SetCaption(text); }

void MainWindowSide::DisableInstall() { form_.Button1.SetEnabled(false); }

void MainWindowSide::EnableCancel() { form_.Button2.SetEnabled(true); }

int MainWindowSide::GaugeProgress() { return form_.Gauge1.Progress(); }

void MainWindowSide::SetGaugeProgress(int value) { form_.Gauge1.SetProgress(value); }

std::string MainWindowSide::DescriptionText() { return form_.Memo1.Text(); }
