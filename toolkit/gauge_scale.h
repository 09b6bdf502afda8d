// The arithmetic of the progress gauge, free of Win32.
#pragma once

struct GaugeScale {
  int minimum = 0, maximum = 100;
  // A value outside the range is taken as the nearer end.
  int Clamp(int value) const;
  // (value - minimum) * 100 / (maximum - minimum), truncated.
  int Percent(int value) const;
  // Width of the bar inside an inner area of inner_width pixels.
  static int BarWidth(int percent, int inner_width);
};
