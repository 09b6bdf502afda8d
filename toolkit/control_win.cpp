// What every control shares: making its window, finding its object again,
// and the window procedure of the control classes of ours.
#include <stdexcept>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_texts.h"

namespace {
// The object rides on a property of this name: a window that the toolkit did
// not make never has it, whatever it keeps in its user data.
constexpr char kObjectProperty[] = "OrxControl";

// Our own control ids start above the dialog manager's (IDOK .. IDCONTINUE).
int NextControlId() {
  static int next = 100;
  return next++;
}
}  // namespace

Control::~Control() {
  if (hwnd_ && IsWindow(hwnd_) && FromHandle(hwnd_) == this) {
    // Detached first: the derived parts are gone, no message may reach them.
    HWND hwnd = hwnd_;
    Detach();
    DestroyWindow(hwnd);
  }
}

Control* Control::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Control*>(GetPropA(hwnd, kObjectProperty)) : nullptr;
}

void Control::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetPropA(hwnd, kObjectProperty, this);
}

void Control::Detach() {
  if (hwnd_) RemovePropA(hwnd_, kObjectProperty);
}

void Control::Make(const char* window_class, DWORD style, DWORD ex_style, const ControlArgs& args, int id) {
  if (!args.visible)
    style &= ~WS_VISIBLE;
  else
    style |= WS_VISIBLE;
  if (!args.enabled) style |= WS_DISABLED;
  const Box& b = args.bounds;
  HWND hwnd = CreateWindowExA(
      ex_style, window_class, args.text.c_str(), style | WS_CHILD, b.left, b.top, b.width, b.height, args.parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id ? id : NextControlId())), Application::Get().Instance(), this);
  if (!hwnd) throw std::runtime_error(toolkit_texts::WindowNotCreated(window_class, GetLastError()));
  // A class of ours attached at WM_NCCREATE; the system's own controls never
  // ask for the object, so for them now is in time.
  if (FromHandle(hwnd) != this) Attach(hwnd);
  // Parent font, as the forms' controls all share it.
  SendMessageA(hwnd_, WM_SETFONT, SendMessageA(args.parent, WM_GETFONT, 0, 0), FALSE);
}

void Control::RegisterOwnClass(const char* name, HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  HINSTANCE instance = Application::Get().Instance();
  if (GetClassInfoExA(instance, name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  // A class that fails to register fails the window's creation, reported there.
  RegisterClassExA(&wc);
}

LRESULT CALLBACK Control::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    if (auto* made = static_cast<Control*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams)) made->Attach(hwnd);
  }
  Control* control = FromHandle(hwnd);
  if (!control) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    control->Detach();
    control->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return control->OnMessage(msg, wp, lp);
}

LRESULT Control::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return 0;
    default:
      return DefWindowProcA(hwnd_, msg, wp, lp);
  }
}

std::string Control::Text() const {
  const int length = GetWindowTextLengthA(hwnd_);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void Control::SetText(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }

bool Control::Visible() const { return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

Box Control::Bounds() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Control::SetBounds(const Box& b) {
  SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT Control::Font() const { return reinterpret_cast<HFONT>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)); }

Form* Control::OwnerForm() const { return Form::FromHandle(GetAncestor(hwnd_, GA_ROOT)); }
