// The controls: each a real child window whose text is what the user reads.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "toolkit/gdi.h"
#include "toolkit/screen_layout.h"

class Form;

// What every control is made with: its parent window (a form or a panel)
// and its rectangle in the parent's client area. The font is the parent's.
struct ControlArgs {
  HWND parent = nullptr;
  Box bounds;
  std::string text;
  bool visible = true;
  bool enabled = true;
};

// A visible, enabled control at bounds inside parent, showing text.
inline ControlArgs ChildAt(HWND parent, Box bounds, std::string text = {}) {
  ControlArgs args;
  args.parent = parent;
  args.bounds = bounds;
  args.text = std::move(text);
  return args;
}

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  static Control* FromHandle(HWND hwnd);
  HWND Handle() const { return hwnd_; }
  std::string Text() const;
  void SetText(const std::string& text);
  bool Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
  void SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
  bool Visible() const;
  void SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  Box Bounds() const;
  void SetBounds(const Box& b);
  HFONT Font() const;
  // The form this control stands on.
  Form* OwnerForm() const;
  // A notification from the control's own window (WM_COMMAND code).
  virtual void Command(int /*code*/) {}

 protected:
  Control() = default;
  // Makes the window, attaches this object and gives it the parent's font.
  void Make(const char* window_class, DWORD style, DWORD ex_style, const ControlArgs& args, int id = 0);

  HWND hwnd_ = nullptr;
};

struct ButtonArgs {
  ControlArgs control;
  int id = 0;            // 0: one of our own, above the dialog manager's
  int modal_result = 0;  // a click sets it as the form's modal result
};

class Button : public Control {
 public:
  explicit Button(const ButtonArgs& args);
  ~Button() override;
  std::function<void()> OnClick;
  // Runs OnClick (a failure goes to the error box), then the modal result.
  void Click();
  void SetDefaultLook(bool on);
  void Command(int code) override;

 private:
  int modal_result_;
};

struct LabelArgs {
  ControlArgs control;
  bool bold = false;
  bool auto_size = true;  // the width follows the text
};

class Label : public Control {
 public:
  explicit Label(const LabelArgs& args);
  void SetCaption(const std::string& text);
  std::string Caption() const { return Text(); }

 private:
  void FitToText();
  FontHandle own_font_;
  bool auto_size_;
};

// A plain area for other controls, with a one-pixel raised bevel.
class Panel : public Control {
 public:
  explicit Panel(const ControlArgs& args);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

// Draws an icon or a bitmap unscaled at its top-left corner; the
// transparent parts of an icon show the button-face colour.
struct PictureArgs {
  ControlArgs control;
  bool auto_size = false;  // the control takes the picture's size
};

class PictureBox : public Control {
 public:
  explicit PictureBox(const PictureArgs& args);
  ~PictureBox() override;
  // Each takes a copy; the caller keeps its own handle.
  void SetIcon(HICON icon);
  void SetBitmap(HBITMAP bitmap);
  void AssignPicture(const PictureBox& other);
  bool Empty() const { return !icon_ && !bitmap_; }
  HICON Icon() const { return icon_; }
  HBITMAP Bitmap() const { return bitmap_; }

 private:
  void Clear();
  void PictureChanged(int width, int height);
  void Paint(HDC dc);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HICON icon_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  bool auto_size_;
};

struct TextBoxArgs {
  ControlArgs control;
  bool multi_line = false;
  bool read_only = false;
  bool border = true;
  bool vertical_scroll = false;
  bool word_wrap = true;     // multi-line only
  bool want_return = false;  // Enter stays in the box
  bool password = false;     // shows a mask instead of what is typed
  bool tab_stop = true;
};

class TextBox : public Control {
 public:
  explicit TextBox(const TextBoxArgs& args);
};

enum class BevelShape { Box, TopLine };
enum class BevelStyle { Lowered, Raised };

struct BevelArgs {
  ControlArgs control;
  BevelShape shape = BevelShape::Box;
  BevelStyle style = BevelStyle::Lowered;
};

class Bevel : public Control {
 public:
  explicit Bevel(const BevelArgs& args);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  BevelShape shape_;
  BevelStyle style_;
};

// Registers a window class of ours once.
void RegisterControlClass(const char* name, WNDPROC proc, HBRUSH background);

// For the window classes of ours: the paint messages of a control drawn
// whole by `paint` (no erasing; WM_PAINT and WM_PRINTCLIENT alike), and the
// font it keeps for WM_SETFONT / WM_GETFONT. Each is true when it took the
// message, with the answer in `result`.
bool HandlePaintMessage(HWND hwnd, UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT& result);
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wp, LRESULT& result);
