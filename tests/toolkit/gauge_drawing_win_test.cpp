// The gauge's drawing, from its own window procedure into a bitmap: border,
// white inside, the bar in proportion, the percentage inverting what lies
// beneath it (so a middle value shows the text in both colours).
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "toolkit/application.h"
#include "toolkit/gauge.h"

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

struct Drawing {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Drawing Draw(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  Drawing d{r.right, r.bottom, {}};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, d.width, d.height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) d.pixels.push_back(GetPixel(mem, x, y));
  }
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return d;
}

TEST(GaugeDrawing, BarAndInvertedPercentage) {
  Application::Get().Initialize(GetModuleHandleA(nullptr));
  // A parent that is never shown, with the forms' font for its children.
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
  FontHandle font = CreateFontFrom(FormFont());
  SendMessageA(parent, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  Gauge gauge(ControlArgs{.parent = parent, .bounds = {0, 0, 321, 25}});

  struct Case {
    int set;
    const char* text;
    int bar;  // columns of the bar inside the border
  } cases[] = {
      {0, "0%", 0}, {-5, "0%", 0}, {50, "50%", 159}, {39, "39%", 124}, {150, "100%", 319}, {100, "100%", 319},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gauge.SetProgress(c.set);
    EXPECT_EQ(gauge.Text(), c.text);
    const Drawing d = Draw(gauge.Handle());
    ASSERT_EQ(d.width, 321);
    for (int x = 0; x < d.width; ++x) ASSERT_TRUE(d.At(x, 0) == kBlack && d.At(x, d.height - 1) == kBlack);
    for (int y = 0; y < d.height; ++y) ASSERT_TRUE(d.At(0, y) == kBlack && d.At(d.width - 1, y) == kBlack);
    int text_on_bar = 0, text_on_white = 0, left = d.width, right = 0;
    for (int y = 1; y < d.height - 1; ++y) {
      for (int x = 1; x < d.width - 1; ++x) {
        const COLORREF plain = x <= c.bar ? kBlack : kWhite;
        ASSERT_TRUE(d.At(x, y) == kBlack || d.At(x, y) == kWhite);
        if (d.At(x, y) != plain) {
          (x <= c.bar ? text_on_bar : text_on_white)++;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_LE(std::abs((left + right) / 2 - d.width / 2), 2) << "the percentage is centred";
    // Far from the text, the columns show the bar or the background alone.
    for (int y = 1; y < d.height - 1; ++y) {
      EXPECT_EQ(d.At(1, y), c.bar > 0 ? kBlack : kWhite);
      EXPECT_EQ(d.At(d.width - 2, y), c.bar == 319 ? kBlack : kWhite);
    }
    if (c.bar == 0) {
      EXPECT_TRUE(text_on_bar == 0 && text_on_white > 0);
    }
    if (c.bar == 319) {
      EXPECT_TRUE(text_on_white == 0 && text_on_bar > 0);
    }
    if (c.bar == 159) {
      EXPECT_TRUE(text_on_bar > 0 && text_on_white > 0) << "white on the bar, black beside it";
    }
  }
  DestroyWindow(parent);
}
}  // namespace
