#include "toolkit/gauge_scale.h"

#include <algorithm>

int GaugeScale::Clamp(int value) const { return std::clamp(value, minimum, maximum); }

int GaugeScale::Percent(int value) const {
  if (maximum <= minimum) return 0;
  // 64-bit, so a wide range does not overflow the product.
  return static_cast<int>((static_cast<long long>(Clamp(value)) - minimum) * 100 / (maximum - minimum));
}

int GaugeScale::BarWidth(int percent, int inner_width) {
  return static_cast<int>(static_cast<long long>(std::clamp(percent, 0, 100)) * inner_width / 100);
}
