// The application object: the title, the icon, the hidden window that owns
// the task-bar entry, the main form, and the window loop with its nested
// modal loops.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/gdi.h"

class Form;

class Application {
 public:
  static Application& Get();

  // Forms the title from the program file's name, loads MAINICON and makes
  // the application window; a window that cannot be made is shown in the
  // error box and ends the program. Call once, before any form is made.
  void Initialize(HINSTANCE instance);
  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return handle_; }
  const std::string& Title() const { return title_; }
  HICON Icon() const { return icon_.get(); }
  HICON SmallIcon() const { return small_icon_.get(); }

  // Makes a form and runs its creation event; the first form made becomes
  // the main form, whose closing ends the program. A form that cannot be
  // made is shown in the error box and ends the program; once it is ending,
  // no more forms are made.
  template <class T>
  void CreateForm(T*& ref) {
    ref = nullptr;
    if (terminated_) return;
    Guard([&] {
      forms_.push_back(std::make_unique<T>());
      ref = static_cast<T*>(forms_.back().get());
    });
    if (!ref) {
      Terminate();
      return;
    }
    Guard([&] { ref->DoCreate(); });
    if (!main_form_) main_form_ = ref;
  }
  Form* MainForm() const { return main_form_; }

  // Shows the main form and runs the window loop until it closes; then
  // every form is destroyed.
  void Run();
  // Handles every pending message, then returns.
  void ProcessMessages();
  // Handles one message, or waits for one when none is pending.
  void HandleMessage();
  // A request to end: the window loop stops once the running handler has
  // returned, and modal windows shown meanwhile close at once.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs an event handler; a failure that leaves it is shown in the error box.
  void Guard(const std::function<void()>& handler);

  // The hourglass cursor over every form while busy.
  void SetBusy(bool busy);
  bool Busy() const { return busy_depth_ > 0; }

  // The window that owns a box opened now.
  HWND ModalOwner() const;
  void SetActiveForm(Form* form) { active_form_ = form; }
  Form* ActiveForm() const { return active_form_; }
  void FormDestroyed(Form* form);

 private:
  Application() = default;
  bool ProcessMessage();
  bool PreTranslate(MSG& msg);
  void MakeWindow();
  bool StartsMinimized() const;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  HINSTANCE instance_ = nullptr;
  HWND handle_ = nullptr;
  std::string title_;
  IconHandle icon_;
  IconHandle small_icon_;
  std::vector<std::unique_ptr<Form>> forms_;
  Form* main_form_ = nullptr;
  Form* active_form_ = nullptr;
  bool terminated_ = false;
  int busy_depth_ = 0;
};

// Disables every visible, enabled top-level window of the thread except
// `keep` (and the application window, so that the task-bar entry still
// answers); gives the windows back on destruction.
class DisabledWindows {
 public:
  explicit DisabledWindows(HWND keep);
  ~DisabledWindows();
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;

 private:
  std::vector<HWND> windows_;
  HWND keep_;
};
