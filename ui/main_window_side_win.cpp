#include "ui/main_window_side.h"

#include "toolkit/application.h"
#include "toolkit/dialogs.h"
#include "ui/MainForm.h"

void MainWindowSide::ShowMessage(const std::string& text) { ShowMessageBox(text); }

std::optional<std::string> MainWindowSide::AskPassword(const std::string& prompt) { return ::AskPassword(prompt); }

void MainWindowSide::ProcessMessages() { Application::Get().ProcessMessages(); }

void MainWindowSide::SetBusyCursor(bool busy) { Application::Get().SetBusy(busy); }

void* MainWindowSide::OwnerWindow() { return Application::Get().Handle(); }

ModalAnswer MainWindowSide::Confirm(const std::string& question) {
  switch (ShowConfirmation(question)) {
    case ConfirmAnswer::Yes:
      return ModalAnswer::Yes;
    case ConfirmAnswer::No:
      return ModalAnswer::No;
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
