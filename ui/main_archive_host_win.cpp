/*
 * Passes each call on to a toolkit dialog or the Application object and keeps no state.
 */
#include "ui/main_archive_host.h"

#include "toolkit/application.h"
#include "toolkit/dialogs.h"

void MainArchiveHost::ShowMessage(const std::string& text) { ShowMessageBox(text); }

// Without the leading :: the name would find this method itself and recurse without end.
std::optional<std::string> MainArchiveHost::AskPassword(const std::string& prompt) { return ::AskPassword(prompt); }

void MainArchiveHost::ProcessMessages() { Application::Get().ProcessMessages(); }

void MainArchiveHost::SetBusyCursor(bool busy) { Application::Get().SetBusy(busy); }

void* MainArchiveHost::OwnerWindow() { return Application::Get().Handle(); }
