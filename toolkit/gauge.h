// The progress gauge: a horizontal bar whose window text is its percentage.
#pragma once

#include "toolkit/controls.h"
#include "toolkit/gauge_scale.h"

class Gauge : public Control {
 public:
  explicit Gauge(const ControlArgs& args);
  int Progress() const { return progress_; }
  // Clamped to the range; redrawn at once, synchronously, when the
  // percentage changes, and not at all otherwise.
  void SetProgress(int value);
  int Percent() const { return scale_.Percent(progress_); }

 protected:
  void Paint(HDC dc) override;

 private:
  GaugeScale scale_;
  int progress_ = 0;
};
