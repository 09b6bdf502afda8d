// The program entry: the application, the main window (whose creation runs
// the target check), the welcome window, and the window loop.
#include <windows.h>

#include "install/profile.h"
#include "toolkit/application.h"
#include "toolkit/dialogs.h"
#include "ui/MainForm.h"
#include "ui/process_safety.h"
#include "ui/program_texts.h"
#include "ui/welcm.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  Application& app = Application::Get();
  app.Initialize(instance);
  if (!OwnLiveryErrors().empty()) {
    ShowErrorBox(program_texts::NoLiveryBox(OwnLiveryErrors()));
    return 0;
  }
  app.CreateForm(Form1);
  app.CreateForm(Form2);
  app.Run();
  return 0;
}
