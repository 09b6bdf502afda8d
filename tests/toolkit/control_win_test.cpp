// The toolkit's controls on Win32 under Wine: how a control's object and its
// window find each other, and what happens when a window cannot be made.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/gauge.h"

namespace {

HWND HiddenParent() {
  static bool ready = false;
  if (!ready) Application::Get().Initialize(GetModuleHandleA(nullptr));
  ready = true;
  return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
}

// A control of a class of ours that notes every message its object is given.
class Recorder : public Control {
 public:
  explicit Recorder(HWND parent) {
    RegisterOwnClass("OrxTestRecorder", nullptr);
    Make("OrxTestRecorder", 0, 0, ChildAt(parent, {0, 0, 20, 20}));
  }
  std::vector<UINT> seen;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    seen.push_back(msg);
    return Control::OnMessage(msg, wp, lp);
  }
};

bool Saw(const std::vector<UINT>& seen, UINT msg) {
  for (UINT m : seen)
    if (m == msg) return true;
  return false;
}

TEST(Controls, TheObjectHearsItsWindowFromItsCreationOn) {
  HWND parent = HiddenParent();
  Recorder control(parent);
  EXPECT_TRUE(Saw(control.seen, WM_NCCREATE));
  EXPECT_TRUE(Saw(control.seen, WM_CREATE));
  EXPECT_EQ(Control::FromHandle(control.Handle()), &control);
  DestroyWindow(parent);
  // Gone with its parent: the object lets go of the window.
  EXPECT_EQ(control.Handle(), nullptr);
}

// Windows of another make, each keeping a pointer of its own in its user
// data, as a hosted foreign control may: none is taken for a control of ours.
TEST(Controls, AForeignWindowIsNeverTakenForOneOfOurs) {
  HWND parent = HiddenParent();
  struct NotAControl {
    int data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  } foreign_object;
  const char* classes[] = {"BUTTON", "STATIC", "EDIT"};
  for (const char* window_class : classes) {
    SCOPED_TRACE(window_class);
    HWND foreign = CreateWindowExA(0, window_class, "foreign", WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20, parent, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    SetWindowLongPtrA(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&foreign_object));
    EXPECT_EQ(Control::FromHandle(foreign), nullptr);
    EXPECT_EQ(Button::FromHandle(foreign), nullptr);
  }
  // Ours are found, and only a push button as a Button.
  Button button(ButtonArgs{.control = ChildAt(parent, {0, 0, 75, 25}, "ours")});
  Label label(LabelArgs{.control = ChildAt(parent, {0, 30, 75, 13}, "ours")});
  EXPECT_EQ(Button::FromHandle(button.Handle()), &button);
  EXPECT_EQ(Control::FromHandle(label.Handle()), &label);
  EXPECT_EQ(Button::FromHandle(label.Handle()), nullptr);
  DestroyWindow(parent);
}

// The layouts are for the 96-DPI font, whose text fills a label's box; on a
// high-DPI screen the font is taller, and the box grows to hold its letters.
TEST(Controls, ALabelIsNeverLowerThanItsFontsText) {
  HWND parent = HiddenParent();
  LOGFONTA lf{};
  lf.lfHeight = -20;
  lstrcpyA(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirectA(&lf);
  SendMessageA(parent, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(screen, &tm);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  ASSERT_GT(tm.tmHeight, 13);

  struct Case {
    const char* name;
    int laid_out;
    int expected;
  } cases[] = {
      {"laid out for a smaller font", 13, tm.tmHeight},
      {"laid out taller than the text", tm.tmHeight + 7, tm.tmHeight + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Label label(LabelArgs{.control = ChildAt(parent, {0, 30, 75, c.laid_out}, "Progress:")});
    RECT r;
    GetWindowRect(label.Handle(), &r);
    EXPECT_EQ(r.bottom - r.top, c.expected);
    label.SetCaption("gyp");
    GetWindowRect(label.Handle(), &r);
    EXPECT_EQ(r.bottom - r.top, c.expected);
  }
  DestroyWindow(parent);
  DeleteObject(font);
}

TEST(Controls, AWindowThatCannotBeMadeIsAFailure) {
  HiddenParent();
  // A parent that is no window: the system refuses the child.
  HWND no_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe));
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"a control of ours",
       [&] {
         Gauge g(ChildAt(no_window, {0, 0, 10, 10}));
       },
       "Unable to create a window of the class OrxGauge (system error 1400)"},
      {"a system control",
       [&] {
         Button b(ButtonArgs{.control = ChildAt(no_window, {0, 0, 10, 10})});
       },
       "Unable to create a window of the class BUTTON (system error 1400)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.make();
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
