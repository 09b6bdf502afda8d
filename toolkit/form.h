// A top-level window with its controls: creation and show events, modal
// showing, closing, centring, and the keyboard navigation of a dialog.
// A window that cannot be made is a failure (std::runtime_error).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/gdi.h"
#include "toolkit/screen_layout.h"

class Button;

// A modal form's result is the id of the button that ended it, Win32's own
// (IDOK, IDCANCEL, IDYES, IDNO); this one means it has not ended yet.
inline constexpr int kModalRunning = 0;
enum class FormPosition { Designed, ScreenCenter };

struct FormArgs {
  std::string caption{};
  int client_width = 0, client_height = 0;
  int left = 0, top = 0;  // for FormPosition::Designed
  DWORD style = WS_CAPTION | WS_SYSMENU;
  DWORD ex_style = 0;
  FormPosition position = FormPosition::ScreenCenter;
  bool lock_size = false;     // a drag on a sizeable frame does not change the size
  bool message_font = false;  // the system's message font instead of the forms' font
  bool own_icon = true;       // the program icon in the title bar (needs a system menu)
};

class Form {
 public:
  explicit Form(const FormArgs& args);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  static Form* FromHandle(HWND hwnd);
  HWND Handle() const { return hwnd_; }
  HFONT Font() const { return font_.get(); }

  std::function<void()> OnCreate;
  // Runs on the first showing, before the form is placed and drawn.
  std::function<void()> OnShow;

  void DoCreate();
  void Show();
  int ShowModal();
  // Closing a modal form ends its modal state with IDCANCEL; closing the
  // main form ends the program; any other form is hidden.
  void Close();
  void Hide();
  bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }
  void SetModalResult(int result) { modal_result_ = result; }

  // Enter presses the default button unless a button has the focus; Escape
  // presses the cancel button, and does nothing without one.
  void SetDefaultButton(Button* button);
  void SetCancelButton(Button* button) { cancel_button_ = button; }
  Button* DefaultButton() const { return default_button_; }
  Button* CancelButton() const { return cancel_button_; }

  void FocusFirstControl();
  // The next (or previous) control in the tab order that can take the focus.
  void SelectNextControl(bool backwards);
  void AddButton(Button* button) { buttons_.push_back(button); }
  void RemoveButton(Button* button);
  void ButtonFocusChanged(Button* button, bool focused);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  // Dispatches each message to its handler below.
  virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  void OnCommand(WPARAM wp, LPARAM lp);
  LRESULT OnGetDefaultId() const;
  void OnNextDialogControl(WPARAM wp, LPARAM lp);
  bool OnActivate(bool activated);
  bool OnSetCursor() const;
  void OnGetMinMaxInfo(MINMAXINFO& info) const;
  std::vector<HWND> TabStops() const;

  HWND hwnd_ = nullptr;
  FontHandle font_;
  FormPosition position_;
  bool lock_size_;
  SIZE window_size_{};
  bool shown_once_ = false;
  bool modal_ = false;
  int modal_result_ = kModalRunning;
  HWND last_focus_ = nullptr;
  Button* default_button_ = nullptr;
  Button* cancel_button_ = nullptr;
  std::vector<Button*> buttons_;
};

// Reflects a WM_COMMAND from a child control back to the control's object.
bool ReflectCommand(WPARAM wp, LPARAM lp);
