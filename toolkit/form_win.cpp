/*
 * Connects a C++ object to its window and runs its life from creation to modal showing and
 * closing. Messages enter through one static procedure, which finds the object by a pointer kept
 * in the window's extra bytes and hands them to the virtual OnMessage. A modal showing pumps
 * messages in a nested loop until a handler sets the modal result or the application terminates.
 * Keyboard navigation reads the live child windows each time, while buttons are held as plain
 * pointers that RemoveButton must clear before they dangle.
 */
#include "toolkit/form.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/toolkit_texts.h"

namespace {
constexpr char kFormClass[] = "OrxForm";

void RegisterFormClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Form::WindowProc;
  wc.hInstance = Application::Get().Instance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  // Room for one pointer at offset 0, which WindowProc writes and FromHandle reads back.
  wc.cbWndExtra = sizeof(LONG_PTR);
  RegisterClassExA(&wc);
  done = true;
}

}  // namespace

Form::Form(const FormArgs& args) : position_(args.position), lock_size_(args.lock_size) {
  RegisterFormClass();
  font_ = args.message_font ? CreateMessageFont() : CreateFontFrom(FormFont());
  RECT r{0, 0, args.client_width, args.client_height};
  AdjustWindowRectEx(&r, args.style, FALSE, args.ex_style);
  // The adjusted rectangle starts at negative coordinates, so the outer size is a difference: a
  // 3-pixel frame turns a client width of 371 into -3 to 374, which is 377.
  window_size_ = {r.right - r.left, r.bottom - r.top};
  Application& app = Application::Get();
  // The returned handle is not needed: WM_NCCREATE arrives during this call and stores it in
  // hwnd_, finding the object through the last argument.
  CreateWindowExA(args.ex_style, kFormClass, args.caption.c_str(), args.style, args.left, args.top, window_size_.cx,
                  window_size_.cy, app.Handle(), nullptr, app.Instance(), this);
  if (!hwnd_) throw std::runtime_error(toolkit_texts::WindowNotCreated(kFormClass, GetLastError()));
  if (args.own_icon && app.Icon()) {
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app.Icon()));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app.SmallIcon()));
  }
}

Form::~Form() {
  Application::Get().FormDestroyed(this);
  // The derived part is already gone here, so messages sent during destruction reach
  // Form::OnMessage and no override.
  if (hwnd_) DestroyWindow(hwnd_);
}

Form* Form::FromHandle(HWND hwnd) {
  char name[32] = {};
  // The class name is compared first because other windows' extra bytes do not hold a Form
  // pointer.
  if (!hwnd || !GetClassNameA(hwnd, name, sizeof name) || lstrcmpA(name, kFormClass) != 0) return nullptr;
  return reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, 0));
}

void Form::DoCreate() {
  if (OnCreate) OnCreate();
}

void Form::Show() {
  Application& app = Application::Get();
  if (!shown_once_) {
    // Set before the handler runs, so that a Show from inside OnShow does not start the event
    // again.
    shown_once_ = true;
    if (OnShow) app.Guard(OnShow);
    // A close request from inside the show event: the form never comes up.
    if (app.Terminated() && !modal_) return;
  }
  // A form that is already visible keeps the place the user gave it.
  if (position_ == FormPosition::ScreenCenter && !Visible()) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    Box b = CentreOnScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left,
                           r.bottom - r.top);
    SetWindowPos(hwnd_, nullptr, b.left, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool was_visible = Visible();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  SetActiveWindow(hwnd_);
  if (!was_visible) FocusFirstControl();
  app.SetActiveForm(this);
}

int Form::ShowModal() {
  Application& app = Application::Get();
  // A form that is already modal or on screen does not enter a second loop; the caller gets
  // IDCANCEL at once.
  if (modal_ || Visible()) return IDCANCEL;
  HWND previous = GetActiveWindow();
  Form* previous_form = app.ActiveForm();
  modal_ = true;
  // Reset before Show, because the show event may already set a result; the loop is then skipped
  // and that result returned.
  modal_result_ = kModalRunning;
  {
    DisabledWindows others(hwnd_);
    Show();
    while (modal_result_ == kModalRunning) {
      if (app.Terminated()) {
        modal_result_ = IDCANCEL;
        break;
      }
      app.HandleMessage();
    }
  }
  // Hidden after the others are enabled again, so activation passes to them.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  modal_ = false;
  app.SetActiveForm(previous_form);
  // The window that was active before may have been destroyed or hidden while the loop ran.
  if (previous && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
  return modal_result_;
}

void Form::Close() {
  Application& app = Application::Get();
  if (modal_) {
    // Only the result is recorded; ShowModal's loop sees it and hides the form. A result chosen
    // earlier, such as IDYES, is kept.
    if (modal_result_ == kModalRunning) modal_result_ = IDCANCEL;
  } else if (app.MainForm() == this) {
    app.Terminate();
  } else {
    Hide();
  }
}

void Form::Hide() { ShowWindow(hwnd_, SW_HIDE); }

void Form::SetDefaultButton(Button* button) {
  if (default_button_ && default_button_ != button) default_button_->SetDefaultLook(false);
  default_button_ = button;
  if (button) button->SetDefaultLook(true);
}

void Form::RemoveButton(Button* button) {
  buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
  if (default_button_ == button) default_button_ = nullptr;
  if (cancel_button_ == button) cancel_button_ = nullptr;
}

void Form::ButtonFocusChanged(Button* button, bool focused) {
  // A focused push button is the one Enter presses, and looks it; without a
  // focused button the form's default button takes the look back.
  if (focused) {
    // Visits all the buttons so that just one carries the look; default_button_ itself is
    // untouched and can take it back later.
    for (Button* b : buttons_) b->SetDefaultLook(b == button);
  } else {
    button->SetDefaultLook(false);
    if (default_button_) default_button_->SetDefaultLook(true);
  }
}

std::vector<HWND> Form::TabStops() const {
  std::vector<HWND> stops;
  // The z-order of the direct children is the tab order; controls nested inside a panel are not
  // reached. WS_VISIBLE is the child's own bit, whatever the form's state.
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(child);
  }
  return stops;
}

void Form::FocusFirstControl() {
  std::vector<HWND> stops = TabStops();
  if (!stops.empty())
    SetFocus(stops.front());
  else
    SetFocus(hwnd_);
}

void Form::SelectNextControl(bool backwards) {
  std::vector<HWND> stops = TabStops();
  if (stops.empty()) return;
  HWND focus = GetFocus();
  auto it = std::find(stops.begin(), stops.end(), focus);
  size_t next;
  if (it == stops.end()) {
    next = backwards ? stops.size() - 1 : 0;
  } else {
    size_t i = static_cast<size_t>(it - stops.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero: with
    // three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    next = backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
  }
  HWND target = stops[next];
  // A one-line box comes with its text selected, ready to be typed over; a
  // multi-line one keeps its place, as Wine scrolls a selection into view.
  const bool multi_line = (GetWindowLongA(target, GWL_STYLE) & ES_MULTILINE) != 0;
  // The ES_MULTILINE bit has other meanings in other window classes, so it counts only together
  // with the control's answer that it takes EM_SETSEL.
  if (!multi_line && (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
    SendMessageA(target, EM_SETSEL, 0, -1);
  }
  SetFocus(target);
}

bool ReflectCommand(WPARAM wp, LPARAM lp) {
  if (!lp) return false;
  Control* control = Control::FromHandle(reinterpret_cast<HWND>(lp));
  if (!control) return false;
  control->Command(HIWORD(wp));
  return true;
}

LRESULT Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(wp, lp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.get());
    case DM_GETDEFID:
      return OnGetDefaultId();
    case WM_NEXTDLGCTL:
      OnNextDialogControl(wp, lp);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself, so they are masked off: 0xF063 still matches
      // SC_CLOSE, 0xF060.
      if ((wp & 0xFFF0) != SC_CLOSE) break;
      Close();
      return 0;
    case WM_CLOSE:
      // Not passed on, as the default handling of WM_CLOSE would destroy the window.
      Close();
      return 0;
    case WM_ACTIVATE:
      // The default handling would move the focus to the form itself and undo the restored one.
      if (OnActivate(LOWORD(wp) != WA_INACTIVE)) return 0;
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_GETMINMAXINFO:
      if (!lock_size_) break;
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

void Form::OnCommand(WPARAM wp, LPARAM lp) {
  if (ReflectCommand(wp, lp)) return;
  // From the dialog manager: Escape, or Enter with the default button.
  if (LOWORD(wp) == IDCANCEL && cancel_button_) {
    cancel_button_->Click();
  } else if (LOWORD(wp) == IDOK && default_button_) {
    default_button_->Click();
  }
}

LRESULT Form::OnGetDefaultId() const {
  if (!default_button_ || !default_button_->Enabled()) return 0;
  return MAKELRESULT(GetDlgCtrlID(default_button_->Handle()), DC_HASDEFID);
}

// A nonzero low word of lp means wp is the handle to focus; otherwise wp tells the direction,
// nonzero for backwards.
void Form::OnNextDialogControl(WPARAM wp, LPARAM lp) {
  // A multi-line text box hands Tab to its parent as this message.
  if (LOWORD(lp))
    SetFocus(reinterpret_cast<HWND>(wp));
  else
    SelectNextControl(wp != 0);
}

// True when it has placed the focus itself.
bool Form::OnActivate(bool activated) {
  if (!activated) {
    HWND focus = GetFocus();
    // Remembered only when it lies inside this form, for the next activation to restore.
    if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
    return false;
  }
  Application::Get().SetActiveForm(this);
  if (!last_focus_ || !IsWindow(last_focus_) || !IsWindowEnabled(last_focus_) || !IsWindowVisible(last_focus_)) {
    return false;
  }
  SetFocus(last_focus_);
  return true;
}

bool Form::OnSetCursor() const {
  // Child windows offer WM_SETCURSOR to their parent first, so answering TRUE puts the wait cursor
  // over the controls as well.
  if (!Application::Get().Busy()) return false;
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  return true;
}

void Form::OnGetMinMaxInfo(MINMAXINFO& info) const {
  // Track sizes cover the whole window, hence the outer size; equal minimum and maximum leave a
  // drag no room.
  info.ptMinTrackSize = {window_size_.cx, window_size_.cy};
  info.ptMaxTrackSize = {window_size_.cx, window_size_.cy};
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, 0));
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
  // attached yet.
  if (!form) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, 0, 0);
    // Keeps the destructor from destroying a window that has already gone.
    form->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return form->OnMessage(msg, wp, lp);
}
