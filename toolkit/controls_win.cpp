#include "toolkit/controls.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/form.h"

namespace {
void FillFace(HDC dc, const RECT& r) { FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE)); }

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  PenHandle pen(CreatePen(PS_SOLID, 1, colour));
  SelectGuard select(dc, pen.get());
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Top-left and bottom-right edges of a rectangle, one pixel wide.
void Frame3D(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right) {
  Line(dc, r.left, r.bottom - 1, r.left, r.top, top_left);
  Line(dc, r.left, r.top, r.right - 1, r.top, top_left);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottom_right);
  Line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, bottom_right);
}
}  // namespace

// --- Button

Button::Button(const ButtonArgs& args) : modal_result_(args.modal_result) {
  // BS_NOTIFY: focus changes come back, so the focused button looks default.
  Make("BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0, args.control, args.id);
  if (Form* form = OwnerForm()) form->AddButton(this);
}

Button::~Button() {
  if (Form* form = OwnerForm()) form->RemoveButton(this);
}

Button* Button::FromHandle(HWND hwnd) {
  char name[16] = {};
  if (!hwnd || !GetClassNameA(hwnd, name, sizeof name) || lstrcmpiA(name, "Button") != 0) return nullptr;
  const LONG kind = GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK;
  if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return nullptr;
  return dynamic_cast<Button*>(Control::FromHandle(hwnd));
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
  // The layouts are for the 96-DPI font, whose text fills the box; a taller
  // font (a high-DPI screen's) would lose the foot of its letters.
  b.height = std::max(b.height, static_cast<int>(r.bottom - r.top));
  SetBounds(b);
}

// --- Panel

Panel::Panel(const ControlArgs& args) {
  RegisterOwnClass("OrxPanel", GetSysColorBrush(COLOR_BTNFACE));
  Make("OrxPanel", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, args);
}

LRESULT Panel::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The controls on the panel report their clicks to their own objects.
  if (msg == WM_COMMAND && ReflectCommand(wp, lp)) return 0;
  return Control::OnMessage(msg, wp, lp);
}

void Panel::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillFace(dc, r);
  Frame3D(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// --- PictureBox

PictureBox::PictureBox(const PictureArgs& args) : auto_size_(args.auto_size) {
  RegisterOwnClass("OrxPicture", nullptr);
  Make("OrxPicture", 0, 0, args.control);
}

void PictureBox::SetIcon(HICON icon) {
  bitmap_.Reset();
  icon_.Reset(icon ? CopyIcon(icon) : nullptr);
  int w = 0, h = 0;
  ICONINFO info{};
  if (icon_ && GetIconInfo(icon_.get(), &info)) {
    // GetIconInfo hands over bitmaps of its own.
    BitmapHandle mask(info.hbmMask), colour(info.hbmColor);
    BITMAP bm{};
    GetObjectA(mask.get(), sizeof bm, &bm);
    w = bm.bmWidth;
    h = colour ? bm.bmHeight : bm.bmHeight / 2;
  }
  PictureChanged(w, h);
}

void PictureBox::SetBitmap(HBITMAP bitmap) {
  icon_.Reset();
  // A DIB section keeps the picture's own colour format, 16 colours included.
  bitmap_.Reset(bitmap ? static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) : nullptr);
  BITMAP bm{};
  if (bitmap_) GetObjectA(bitmap_.get(), sizeof bm, &bm);
  PictureChanged(bm.bmWidth, bm.bmHeight);
}

void PictureBox::AssignPicture(const PictureBox& other) {
  if (other.icon_)
    SetIcon(other.icon_.get());
  else if (other.bitmap_)
    SetBitmap(other.bitmap_.get());
  else
    SetIcon(nullptr);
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
    DrawIconEx(dc, 0, 0, icon_.get(), 0, 0, 0, nullptr, DI_NORMAL);
  } else if (bitmap_) {
    MemoryDC mem(dc);
    SelectGuard select(mem.get(), bitmap_.get());
    BITMAP bm{};
    GetObjectA(bitmap_.get(), sizeof bm, &bm);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, SRCCOPY);
  }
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
  RegisterOwnClass("OrxBevel", GetSysColorBrush(COLOR_BTNFACE));
  Make("OrxBevel", 0, 0, args.control);
}

void Bevel::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillFace(dc, r);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF first = style_ == BevelStyle::Lowered ? shadow : light;
  const COLORREF second = style_ == BevelStyle::Lowered ? light : shadow;
  if (shape_ == BevelShape::TopLine) {
    // An etched line: the dark one above the light one.
    Line(dc, r.left, r.top, r.right, r.top, first);
    Line(dc, r.left, r.top + 1, r.right, r.top + 1, second);
  } else {
    Frame3D(dc, r, first, second);
  }
}
