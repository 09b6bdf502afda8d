// The program entry: the application, the main window (whose creation runs
// the target check), the welcome window, and the window loop.
#include <windows.h>

#include "toolkit/application.h"
#include "ui/MainForm.h"
#include "ui/process_safety.h"
#include "ui/welcm.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  Application& app = Application::Get();
  app.Initialize(instance);
  app.CreateForm(Form1);
  app.CreateForm(Form2);
  app.Run();
  return 0;
}
