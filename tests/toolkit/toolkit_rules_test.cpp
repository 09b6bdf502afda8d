/*
 * Checks the toolkit's text and layout rules as plain calls on values, without making a window.
 * Most tests run a table of cases through one loop, and each failure names its row by the input or
 * a trace. Exact results are expected for titles, error texts, centring and the gauge, while the
 * message dialog is held only to relations between its boxes.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolkit/application_title.h"
#include "toolkit/error_box_text.h"
#include "toolkit/gauge_scale.h"
#include "toolkit/screen_layout.h"

namespace {

// Folders go first, with either slash, then everything from the first full stop on. The first
// letter keeps its case and the rest becomes lower case, so MyInstaller.EXE gives Myinstaller and
// setup.exe stays setup.
TEST(ApplicationTitle, FromTheProgramFilesName) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"C:\\Flight\\Aircraft\\Orvex\\orx-qal-Install.exe", "orx-qal-install"},
      {"INSTALL.EXE", "Install"},
      {"setup.exe", "setup"},
      {"C:\\x\\Setup.Orx.v2.exe", "Setup"},     // cut before the first full stop
      {"C:\\dotted.folder\\Tool.exe", "Tool"},  // folders do not count
      {"Z:/work/aircraft/MyInstaller.EXE", "Myinstaller"},
      {"NOEXTENSION", "Noextension"},
      {".exe", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
}

// Only the last character decides: '7' (0x37) lies above '.' (0x2E) and gets a full stop, '-'
// (0x2D) lies just below and gets none. An empty message stays empty.
TEST(ErrorBoxText, FullStopAfterCodesAboveTheFullStop) {
  struct Case {
    std::string message;
    std::string shown;
  } cases[] = {
      {"Unable to write to .\\Aircraft.cfg", "Unable to write to .\\Aircraft.cfg."},
      {"ends in a digit 7", "ends in a digit 7."},
      {"ends in a colon:", "ends in a colon:."},
      {"ends in a backslash\\", "ends in a backslash\\."},
      {"ends in a slash/", "ends in a slash/."},  // '/' is the next code after '.'
      {"ends in a full stop.", "ends in a full stop."},
      {"Stop!", "Stop!"},
      {"(in brackets)", "(in brackets)"},
      {"trailing blank ", "trailing blank "},
      {"a \"quote\"", "a \"quote\""},
      {"a dash-", "a dash-"},
      {"", ""},
      {"upper half \xE9", "upper half \xE9."},  // codes compare unsigned
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

// Each offset is half the room left over: (1024 - 377) / 2 = 323 and (768 - 177) / 2 = 295,
// fractions dropped. A box larger than the screen starts at 0 and keeps its size.
TEST(CentreOnScreen, IntegerDivisionAndNeverNegative) {
  EXPECT_EQ(CentreOnScreen(1024, 768, 377, 176), (Box{323, 296, 377, 176}));
  EXPECT_EQ(CentreOnScreen(1024, 768, 378, 177), (Box{323, 295, 378, 177}));
  EXPECT_EQ(CentreOnScreen(640, 480, 800, 600), (Box{0, 0, 800, 600}));
  EXPECT_EQ(CentreOnScreen(640, 480, 641, 100), (Box{0, 190, 641, 100}));  // -1 / 2 is 0, -0.5 does not round down
}

TEST(GaugeScale, ClampPercentAndBar) {
  const GaugeScale gauge;
  struct Case {
    int set, stored, percent, bar;  // bar over an inner width of 319
  } cases[] = {
      {0, 0, 0, 0}, {-5, 0, 0, 0}, {36, 36, 36, 114}, {39, 39, 39, 124}, {100, 100, 100, 319}, {150, 100, 100, 319},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gauge.Clamp(c.set), c.stored) << c.set;
    // Percent gets the raw value, not the clamped one, so -5 and 150 show that it keeps to 0 and
    // 100 by itself.
    EXPECT_EQ(gauge.Percent(c.set), c.percent) << c.set;
    // The bar is cut to whole pixels: 319 * 39 / 100 = 124.41 gives 124.
    EXPECT_EQ(GaugeScale::BarWidth(gauge.Percent(c.set), 319), c.bar) << c.set;
  }
  const GaugeScale wide{-1000, 1000};
  // The percentage counts from the lower limit: 0 lies 1000 steps into a range of 2000, hence 50.
  EXPECT_EQ(wide.Percent(0), 50);
  EXPECT_EQ(wide.Percent(-999), 0);  // truncated
}

TEST(MessageDialogLayout, ButtonsCentredBelowTheText) {
  const DialogUnits units{6, 13};  // a message font of average width 6, height 13
  struct Case {
    const char* name;
    int text_width, text_height;
    bool icon;
    int buttons;
  } cases[] = {
      {"short text, one button", 40, 13, false, 1},
      {"long text, one button", 500, 39, false, 1},
      {"question with icon, three buttons", 300, 13, true, 3},
      {"short question, three buttons wider than the text", 30, 13, true, 3},
  };
  for (const Case& c : cases) {
    const MessageDialogLayout l = LayOutMessageDialog(units, c.text_width, c.text_height, c.icon, 32, c.buttons);
    SCOPED_TRACE(c.name);
    // Stops the test on a wrong count, since front() and back() below need at least one button.
    ASSERT_EQ(static_cast<int>(l.buttons.size()), c.buttons);
    const Box& first = l.buttons.front();
    const Box& last = l.buttons.back();
    // Centred: the same room left of the row as right of it, give or take one pixel.
    EXPECT_LE(std::abs(first.left - (l.client_width - (last.left + last.width))), 1);
    // Below the text and the icon, inside the dialog.
    EXPECT_GT(first.top, l.text.top + l.text.height);
    if (c.icon) {
      EXPECT_GT(first.top, l.icon.top + l.icon.height);
      EXPECT_GT(l.text.left, l.icon.left + l.icon.width);
    }
    EXPECT_LE(l.text.left + l.text.width, l.client_width);
    EXPECT_LE(last.top + last.height, l.client_height);
    // Starts at 1 because each button is compared with its left neighbour; the strict comparison
    // demands a gap of at least one pixel.
    for (size_t i = 1; i < l.buttons.size(); ++i)
      EXPECT_GT(l.buttons[i].left, l.buttons[i - 1].left + l.buttons[i - 1].width);
  }
}

}  // namespace
