// Placement rules shared by the forms and the dialogs, free of Win32 so they
// are tested natively.
#pragma once

#include <string>
#include <vector>

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// Centred on the screen with integer division; a negative result becomes 0.
Box CentreOnScreen(int screen_width, int screen_height, int width, int height);

// Dialog base units of the dialog's font: the average character width and
// the text height in pixels.
struct DialogUnits {
  int x = 0, y = 0;
};

// Where the parts of a message dialog go: the icon (if any) at the top
// left, the text beside it, the buttons centred in one row below.
struct MessageDialogLayout {
  int client_width = 0, client_height = 0;
  Box icon;  // empty without an icon
  Box text;
  std::vector<Box> buttons;
};

// text_width / text_height: the text's extent when broken at word
// boundaries to at most half the screen's width.
MessageDialogLayout LayOutMessageDialog(DialogUnits units, int text_width, int text_height, bool has_icon,
                                        int icon_size, int button_count);
