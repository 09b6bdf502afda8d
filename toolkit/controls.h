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
  Box bounds{};
  std::string text{};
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

  // The object of a window the toolkit made, and null for any other window,
  // whatever that window keeps in its own data.
  static Control* FromHandle(HWND hwnd);
  HWND Handle() const { return hwnd_; }
  std::string Text() const;
  void SetText(const std::string& text);
  bool Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
  void SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
  bool Visible() const;
  Box Bounds() const;
  void SetBounds(const Box& b);
  HFONT Font() const;
  // The form this control stands on.
  Form* OwnerForm() const;
  // A notification from the control's own window (WM_COMMAND code).
  virtual void Command(int /*code*/) {}

 protected:
  Control() = default;
  // Makes the window and gives it the parent's font; a window that cannot
  // be made is a failure (std::runtime_error).
  void Make(const char* window_class, DWORD style, DWORD ex_style, const ControlArgs& args, int id = 0);

  // For the window classes of ours, which all run WindowProc: the object is
  // attached at WM_NCCREATE and detached at WM_NCDESTROY, and every message
  // in between comes here.
  static void RegisterOwnClass(const char* name, HBRUSH background);
  virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole control, for WM_PAINT and WM_PRINTCLIENT alike; the
  // background is never erased first.
  virtual void Paint(HDC /*dc*/) {}

  HWND hwnd_ = nullptr;

 private:
  void Attach(HWND hwnd);
  void Detach();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HFONT font_ = nullptr;  // WM_SETFONT of a class of ours
};

struct ButtonArgs {
  ControlArgs control{};
  int id = 0;            // 0: one of our own, above the dialog manager's
  int modal_result = 0;  // a click sets it as the form's modal result
};

class Button : public Control {
 public:
  explicit Button(const ButtonArgs& args);
  ~Button() override;
  // The Button behind a window, checked to be a push button of ours first.
  static Button* FromHandle(HWND hwnd);
  std::function<void()> OnClick;
  // Runs OnClick (a failure goes to the error box), then the modal result.
  void Click();
  void SetDefaultLook(bool on);
  void Command(int code) override;

 private:
  int modal_result_;
};

struct LabelArgs {
  ControlArgs control{};
  bool bold = false;
  bool auto_size = true;  // the width follows the text
};

class Label : public Control {
 public:
  explicit Label(const LabelArgs& args);
  void SetCaption(const std::string& text);

 private:
  void FitToText();
  FontHandle own_font_;
  bool auto_size_;
};

// A plain area for other controls, with a one-pixel raised bevel.
class Panel : public Control {
 public:
  explicit Panel(const ControlArgs& args);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
};

// Draws an icon or a bitmap unscaled at its top-left corner; the
// transparent parts of an icon show the button-face colour.
struct PictureArgs {
  ControlArgs control{};
  bool auto_size = false;  // the control takes the picture's size
};

class PictureBox : public Control {
 public:
  explicit PictureBox(const PictureArgs& args);
  // Each takes a copy; the caller keeps its own handle.
  void SetIcon(HICON icon);
  void SetBitmap(HBITMAP bitmap);
  void AssignPicture(const PictureBox& other);

 protected:
  void Paint(HDC dc) override;

 private:
  void PictureChanged(int width, int height);
  IconHandle icon_;
  BitmapHandle bitmap_;
  bool auto_size_;
};

struct TextBoxArgs {
  ControlArgs control{};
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
  ControlArgs control{};
  BevelShape shape = BevelShape::Box;
  BevelStyle style = BevelStyle::Lowered;
};

class Bevel : public Control {
 public:
  explicit Bevel(const BevelArgs& args);

 protected:
  void Paint(HDC dc) override;

 private:
  BevelShape shape_;
  BevelStyle style_;
};
