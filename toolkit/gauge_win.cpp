#include "toolkit/gauge.h"

#include <string>

Gauge::Gauge(const ControlArgs& args) {
  RegisterOwnClass("OrxGauge", nullptr);
  ControlArgs with_text = args;
  with_text.text = "0%";
  Make("OrxGauge", 0, 0, with_text);
}

void Gauge::SetProgress(int value) {
  value = scale_.Clamp(value);
  if (value == progress_) return;
  const int before = Percent();
  progress_ = value;
  if (Percent() == before) return;
  SetText(std::to_string(Percent()) + "%");
  // The window loop may not run for a while (the entry writer): draw now.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Gauge::Paint(HDC target) {
  RECT r;
  GetClientRect(hwnd_, &r);
  const int w = r.right, h = r.bottom;
  if (w <= 0 || h <= 0) return;
  // Drawn off screen and copied, so the bar never flickers.
  MemoryDC dc(target);
  BitmapHandle canvas(CreateCompatibleBitmap(target, w, h));
  SelectGuard canvas_in(dc.get(), canvas.get());

  FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));  // the border
  RECT inner{1, 1, w - 1, h - 1};
  FillRect(dc.get(), &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int bar = GaugeScale::BarWidth(Percent(), inner.right - inner.left);
  if (bar > 0) {
    RECT filled{inner.left, inner.top, inner.left + bar, inner.bottom};
    FillRect(dc.get(), &filled, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

  // The text in white on black, XORed over the picture: each of its pixels
  // inverts what lies beneath.
  const std::string text = Text();
  MemoryDC text_dc(target);
  BitmapHandle text_bits(CreateCompatibleBitmap(target, w, h));
  SelectGuard text_in(text_dc.get(), text_bits.get());
  FillRect(text_dc.get(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectGuard font_in(text_dc.get(), Font());
  SetBkMode(text_dc.get(), TRANSPARENT);
  SetTextColor(text_dc.get(), RGB(255, 255, 255));
  DrawTextA(text_dc.get(), text.c_str(), static_cast<int>(text.size()), &inner,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  BitBlt(dc.get(), 0, 0, w, h, text_dc.get(), 0, 0, SRCINVERT);

  BitBlt(target, 0, 0, w, h, dc.get(), 0, 0, SRCCOPY);
}
