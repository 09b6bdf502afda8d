#include "toolkit/controls.h"

#include <vector>

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace {
// Our own control ids start above the dialog manager's (IDOK .. IDCONTINUE).
int NextControlId() {
  static int next = 100;
  return next++;
}

void FillFace(HDC dc, const RECT& r) { FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE)); }

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Top-left and bottom-right edges of a rectangle, one pixel wide.
void Frame3D(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
  Line(dc, r.left, r.bottom - 1, r.left, r.top, top_left);
  Line(dc, r.left, r.top, r.right - 1, r.top, top_left);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottom_right);
  Line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, bottom_right);
}
}  // namespace

void RegisterControlClass(const char* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  HINSTANCE instance = Application::Get().Instance();
  if (GetClassInfoExA(instance, name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

bool HandlePaintMessage(HWND hwnd, UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(dc);
      EndPaint(hwnd, &ps);
      result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wp));
      result = 0;
      return true;
    default:
      return false;
  }
}

bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wp, LRESULT& result) {
  static const char kFont[] = "OrxFont";
  switch (msg) {
    case WM_SETFONT:
      SetPropA(hwnd, kFont, reinterpret_cast<HANDLE>(wp));
      result = 0;
      return true;
    case WM_GETFONT:
      result = reinterpret_cast<LRESULT>(GetPropA(hwnd, kFont));
      return true;
    case WM_NCDESTROY:
      RemovePropA(hwnd, kFont);
      return false;  // DefWindowProc still sees it
    default:
      return false;
  }
}

// --- Control

Control::~Control() {
  if (hwnd_ && IsWindow(hwnd_) && FromHandle(hwnd_) == this) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

Control* Control::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

void Control::Make(const char* window_class, DWORD style, DWORD ex_style, const ControlArgs& args, int id) {
  if (!args.visible) style &= ~WS_VISIBLE;
  else style |= WS_VISIBLE;
  if (!args.enabled) style |= WS_DISABLED;
  const Box& b = args.bounds;
  hwnd_ = CreateWindowExA(ex_style, window_class, args.text.c_str(), style | WS_CHILD, b.left, b.top, b.width,
                          b.height, args.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id ? id : NextControlId())),
                          Application::Get().Instance(), nullptr);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Parent font, as the forms' controls all share it.
  SendMessageA(hwnd_, WM_SETFONT, SendMessageA(args.parent, WM_GETFONT, 0, 0), FALSE);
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

// --- Button

Button::Button(const ButtonArgs& args) : modal_result_(args.modal_result) {
  // BS_NOTIFY: focus changes come back, so the focused button looks default.
  Make("BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0, args.control, args.id);
  if (Form* form = OwnerForm()) form->AddButton(this);
}

Button::~Button() {
  if (Form* form = OwnerForm()) form->RemoveButton(this);
}

void Button::Click() {
  if (!Enabled()) return;
  if (OnClick) Application::Get().Guard(OnClick);
  if (modal_result_) {
    if (Form* form = OwnerForm()) form->SetModalResult(modal_result_);
  }
}

void Button::SetDefaultLook(bool on) {
  SendMessageA(hwnd_, BM_SETSTYLE, (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY, TRUE);
}

void Button::Command(int code) {
  Form* form = OwnerForm();
  switch (code) {
    case BN_CLICKED:
      Click();
      break;
    case BN_SETFOCUS:
      if (form) form->ButtonFocusChanged(this, true);
      break;
    case BN_KILLFOCUS:
      if (form) form->ButtonFocusChanged(this, false);
      break;
    default:
      break;
  }
}

// --- Label

Label::Label(const LabelArgs& args) : auto_size_(args.auto_size) {
  Make("STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, args.control);
  if (args.bold) {
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(args.control.parent, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    own_font_.Reset(CreateFontIndirectA(&lf));
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(own_font_.get()), FALSE);
  }
  FitToText();
}

void Label::SetCaption(const std::string& text) {
  SetText(text);
  FitToText();
  // A label that grows is drawn now; one that shrinks leaves its parent's
  // background to repaint.
  RedrawWindow(GetParent(hwnd_), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Label::FitToText() {
  if (!auto_size_) return;
  Box b = Bounds();
  const std::string text = Text();
  // Measured the way the label draws it: DrawText counts the overhang of a
  // font made bold by the system, GetTextExtentPoint32 does not.
  WindowDC screen(nullptr);
  SelectGuard select(screen.get(), Font());
  RECT r{0, 0, 0, 0};
  DrawTextA(screen.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
  b.width = r.right - r.left;
  SetBounds(b);
}

// --- Panel

Panel::Panel(const ControlArgs& args) {
  RegisterControlClass("OrxPanel", WindowProc, GetSysColorBrush(COLOR_BTNFACE));
  Make("OrxPanel", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, args);
}

LRESULT CALLBACK Panel::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, msg, wp, result)) return result;
  if (msg == WM_COMMAND && ReflectCommand(wp, lp)) return 0;
  auto paint = [hwnd](HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillFace(dc, r);
    Frame3D(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  };
  if (HandlePaintMessage(hwnd, msg, wp, paint, result)) return result;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// --- PictureBox

PictureBox::PictureBox(const PictureArgs& args) : auto_size_(args.auto_size) {
  RegisterControlClass("OrxPicture", WindowProc, nullptr);
  Make("OrxPicture", 0, 0, args.control);
}

PictureBox::~PictureBox() { Clear(); }

void PictureBox::Clear() {
  if (icon_) DestroyIcon(icon_);
  if (bitmap_) DeleteObject(bitmap_);
  icon_ = nullptr;
  bitmap_ = nullptr;
}

void PictureBox::SetIcon(HICON icon) {
  Clear();
  if (icon) icon_ = CopyIcon(icon);
  int w = 0, h = 0;
  ICONINFO info{};
  if (icon_ && GetIconInfo(icon_, &info)) {
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof bm, &bm);
    w = bm.bmWidth;
    h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  PictureChanged(w, h);
}

void PictureBox::SetBitmap(HBITMAP bitmap) {
  Clear();
  int w = 0, h = 0;
  if (bitmap) {
    // A DIB section keeps the picture's own colour format, 16 colours included.
    bitmap_ = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP bm{};
    GetObjectA(bitmap_, sizeof bm, &bm);
    w = bm.bmWidth;
    h = bm.bmHeight;
  }
  PictureChanged(w, h);
}

void PictureBox::AssignPicture(const PictureBox& other) {
  if (other.icon_) SetIcon(other.icon_);
  else if (other.bitmap_) SetBitmap(other.bitmap_);
  else SetIcon(nullptr);
}

void PictureBox::PictureChanged(int width, int height) {
  if (auto_size_ && width > 0) {
    Box b = Bounds();
    b.width = width;
    b.height = height;
    SetBounds(b);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
}

void PictureBox::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillFace(dc, r);
  if (icon_) {
    // Width and height 0 without DI_DEFAULTSIZE: the icon's own size, unscaled.
    DrawIconEx(dc, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL);
  } else if (bitmap_) {
    MemoryDC mem(dc);
    SelectGuard select(mem.get(), bitmap_);
    BITMAP bm{};
    GetObjectA(bitmap_, sizeof bm, &bm);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, SRCCOPY);
  }
}

LRESULT CALLBACK PictureBox::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<PictureBox*>(FromHandle(hwnd));
  LRESULT result = 0;
  if (self && HandlePaintMessage(hwnd, msg, wp, [self](HDC dc) { self->Paint(dc); }, result)) return result;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// --- TextBox

TextBox::TextBox(const TextBoxArgs& args) {
  DWORD style = ES_LEFT;
  if (args.tab_stop) style |= WS_TABSTOP;
  if (args.read_only) style |= ES_READONLY;
  if (args.border) style |= WS_BORDER;
  if (args.password) style |= ES_PASSWORD;
  if (args.multi_line) {
    style |= ES_MULTILINE;
    if (!args.word_wrap) style |= ES_AUTOHSCROLL;
    if (args.vertical_scroll) style |= WS_VSCROLL;
    if (args.want_return) style |= ES_WANTRETURN;
  } else {
    style |= ES_AUTOHSCROLL;
  }
  Make("EDIT", style, 0, args.control);
}

// --- Bevel

Bevel::Bevel(const BevelArgs& args) : shape_(args.shape), style_(args.style) {
  RegisterControlClass("OrxBevel", WindowProc, GetSysColorBrush(COLOR_BTNFACE));
  Make("OrxBevel", 0, 0, args.control);
}

LRESULT CALLBACK Bevel::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<Bevel*>(FromHandle(hwnd));
  auto paint = [self, hwnd](HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillFace(dc, r);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF first = self->style_ == BevelStyle::Lowered ? shadow : light;
    const COLORREF second = self->style_ == BevelStyle::Lowered ? light : shadow;
    if (self->shape_ == BevelShape::TopLine) {
      // An etched line: the dark one above the light one.
      Line(dc, r.left, r.top, r.right, r.top, first);
      Line(dc, r.left, r.top + 1, r.right, r.top + 1, second);
    } else {
      Frame3D(dc, r, first, second);
    }
  };
  LRESULT result = 0;
  if (self && HandlePaintMessage(hwnd, msg, wp, paint, result)) return result;
  return DefWindowProcA(hwnd, msg, wp, lp);
}
