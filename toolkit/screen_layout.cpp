/*
 * Works out positions in whole pixels from sizes alone. A message dialog is laid out from the top:
 * icon and text first, then the client size that holds both them and the buttons, and last the
 * button row centred in that width.
 */
#include "toolkit/screen_layout.h"

#include <algorithm>

Box CentreOnScreen(int screen_width, int screen_height, int width, int height) {
  // A width of 371 on a screen of 1024 gives 653 / 2 = 326; a window larger than the screen starts
  // at 0.
  return {std::max(0, (screen_width - width) / 2), std::max(0, (screen_height - height) / 2), width, height};
}

namespace {
// Dialog units to pixels, the way dialog templates measure (4 horizontal
// units per character, 8 vertical per line).
int Horizontal(DialogUnits u, int n) { return n * u.x / 4; }
int Vertical(DialogUnits u, int n) { return n * u.y / 8; }
}  // namespace

MessageDialogLayout LayOutMessageDialog(DialogUnits units, int text_width, int text_height, bool has_icon,
                                        int icon_size, int button_count) {
  const int margin_x = Horizontal(units, 8), margin_y = Vertical(units, 8);
  const int spacing_x = Horizontal(units, 10), spacing_y = Vertical(units, 10);
  const int button_width = Horizontal(units, 50), button_height = Vertical(units, 14);
  const int button_gap = Horizontal(units, 4);

  MessageDialogLayout layout;
  int top_width = text_width, top_height = text_height;
  int text_left = margin_x;
  if (has_icon) {
    layout.icon = {margin_x, margin_y, icon_size, icon_size};
    text_left += icon_size + spacing_x;
    top_width += icon_size + spacing_x;
    top_height = std::max(top_height, icon_size);
  }
  layout.text = {text_left, margin_y, text_width, text_height};
  // There is one gap fewer than buttons: with units.x = 6, three buttons take 3 * 75 + 2 * 6 = 237
  // pixels.
  const int row_width = button_count * button_width + std::max(0, button_count - 1) * button_gap;
  layout.client_width = std::max(top_width, row_width) + 2 * margin_x;
  layout.client_height = top_height + spacing_y + button_height + 2 * margin_y;
  int x = (layout.client_width - row_width) / 2;
  const int y = margin_y + top_height + spacing_y;
  for (int i = 0; i < button_count; ++i) {
    layout.buttons.push_back({x, y, button_width, button_height});
    x += button_width + button_gap;
  }
  return layout;
}
