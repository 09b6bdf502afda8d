// The welcome window as a user meets it: its look and layout, its text, the
// keyboard, a drag on its frame, and where Next, Cancel and the close box
// lead.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "driver/driver.h"

namespace {
// Drives the program from outside through its windows: a scenario lays out an aircraft folder,
// starts the program, acts with mouse and keys, and judges by window text, styles, captured pixels
// and files on disk. OpenWelcome and ControlsOf supply the window and its handles, PointOf and
// MouseAt reach the frame, which has no child control to click, and CheckEnded waits for the exit.
// Input is handled later by another process, so steps wait for a visible effect before they read a
// result. The table at the end hands the scenarios to the driver.
constexpr char kWelcome[] = "Welcome to the Orvex Brisko install program";
constexpr char kMain[] = "orx-qal-Install v1.0";
constexpr char kNext[] = "&Next >";
// Look checks the opening window against this size, and Drag checks it again after pulling on the
// frame. It also bounds the expected layout: the bevel ends at x 473 and the buttons at y 241.
constexpr int kClientWidth = 473, kClientHeight = 241;

// The handles belong to the program under test and die with its welcome window, so they have to be
// fetched again after every start.
struct WelcomeControls {
  HWND image1, image2, memo, bevel, cancel, next;
};

// The two pictures share a window class and differ just by their index, so this relies on Image1
// coming before Image2. Look compares both rectangles, which would expose a swap.
WelcomeControls ControlsOf(HWND welcome) {
  WelcomeControls c{Driver::ChildOfClass(welcome, "OrxPicture", 0),
                    Driver::ChildOfClass(welcome, "OrxPicture", 1),
                    Driver::ChildOfClass(welcome, "Edit"),
                    Driver::ChildOfClass(welcome, "OrxBevel"),
                    Driver::Child(welcome, "Cancel"),
                    Driver::Child(welcome, kNext)};
  // Sending a message to a null handle simply returns 0, and a later check such as "first visible
  // line is 0" would then pass without a text box. Stopping here prevents that.
  Check(c.image1 && c.image2 && c.memo && c.bevel && c.cancel && c.next, "the welcome window's six controls");
  return c;
}

// The folder has to exist before the start. This suits folders with which the program goes
// straight to its welcome window; where a question comes first, as in CancelAfterOverwriteYes, the
// scenario must do these steps itself.
HWND OpenWelcome(Driver& d, const FolderSpec& spec = {}) {
  d.MakeAircraftFolder(spec);
  d.Start();
  HWND welcome = d.WaitForWindow(kWelcome);
  const std::vector<HWND> windows = d.Windows();
  Check(windows.size() == 1 && windows[0] == welcome, "the welcome window comes up alone");
  return welcome;
}

// Waits for the exit, so the caller must already have done whatever ends the program.
void CheckEnded(Driver& d, const std::string& how) { Check(d.WaitForExit() == 0, how + ": exit code 0"); }

// Ends a program left at its welcome window.
void CancelWelcome(Driver& d, HWND welcome) {
  d.Click(ControlsOf(welcome).cancel);
  CheckEnded(d, "Cancel");
}

// The low four bits of a button's style hold its kind as a number, not as flags. Testing just the
// bit of BS_DEFPUSHBUTTON (1) would also accept an automatic check box (3).
bool DefaultLook(HWND button) { return (GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; }

// --- the mouse at a point of the screen

void MouseAt(POINT p, DWORD flags) {
  // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its resolution.
  // On a screen 1024 wide, x = 512 becomes 512 * 65535 / 1023 = 32799, and the last pixel, 1023,
  // becomes exactly 65535.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = p.x * 65535 / (w - 1);
  in.mi.dy = p.y * 65535 / (h - 1);
  // Every event carries its position: Wine may put the cursor back between two.
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof in);
  // SendInput returns once the event is queued; the pause gives the receiving window time to act
  // on it.
  Sleep(30);
}

// The window's thread runs the loop that moves or sizes a window while its
// frame is dragged.
bool InMoveSize(HWND window) {
  // The state is asked of the window's thread, which works across processes. The call fails unless
  // cbSize is set, and a failed call counts as no drag in progress.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

// Both points are in screen coordinates, and `from` must lie on a part of the frame that starts a
// move or a resize, or the first wait runs out.
void DragFrom(Driver& d, HWND window, POINT from, POINT to) {
  MouseAt(from, 0);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  // The press on the frame starts the loop that follows the mouse, and the
  // loop ends with the release: then every move before it has been taken.
  d.WaitUntil([&] { return InMoveSize(window); }, "the drag on the frame to begin");
  for (int step = 1; step <= 8; ++step) {
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on
    // `to`: for a distance of -60 the offsets are -7, -15, -22 and so on to -60.
    MouseAt({from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8}, 0);
  }
  MouseAt(to, MOUSEEVENTF_LEFTUP);
  d.WaitUntil([&] { return !InMoveSize(window); }, "the drag on the frame to end");
}

// The middle of the run of points along a line (from `start`, `count` steps
// of `step`) where the window's frame answers `hit`, as the window tells it.
POINT PointOf(HWND window, POINT start, POINT step, int count, LRESULT hit) {
  // -1 means no hit so far; `first` stays at the first hit while `last` follows the latest one.
  int first = -1, last = -1;
  for (int i = 0; i < count; ++i) {
    const POINT p{start.x + step.x * i, start.y + step.y * i};
    // WM_NCHITTEST takes screen coordinates, so the points are sent as they are. The window itself
    // decides which part lies there, and no frame widths need to be assumed.
    if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != hit) continue;
    if (first < 0) first = i;
    last = i;
  }
  Check(first >= 0, "the frame has a part for hit code " + std::to_string(hit));
  // The middle keeps clear of the borders of the part, where a pixel more or less could hit its
  // neighbour. Hits from i = 4 to i = 26 give i = 15.
  const int i = (first + last) / 2;
  return {start.x + step.x * i, start.y + step.y * i};
}

// Picks a line of points that is sure to cross the wanted part, then leaves the search to the
// other overload. The lines start at the window's outer edge and run inwards.
POINT PointOf(HWND window, LRESULT hit) {
  RECT r;
  GetWindowRect(window, &r);
  const long mid_x = (r.left + r.right) / 2, mid_y = (r.top + r.bottom) / 2;
  switch (hit) {
    case HTCLOSE: {
      // Along the title bar's middle row, found first from the top edge.
      const POINT row = PointOf(window, {r.right - 12, r.top}, {0, 1}, 40, HTCLOSE);
      // The second pass runs left along the row just found and centres the point horizontally. The
      // first pass could not do that, as it went down a fixed column 12 pixels from the right
      // edge.
      return PointOf(window, {r.right - 1, row.y}, {-1, 0}, 60, HTCLOSE);
    }
    case HTCAPTION:
      // Starts at the top edge, so the first points can answer HTTOP; they are skipped because
      // they differ from `hit`. The title bar is deeper than the sizing edge, hence 40 steps
      // instead of 12.
      return PointOf(window, {mid_x, r.top}, {0, 1}, 40, hit);
    case HTBOTTOMRIGHT:
      // Goes diagonally inwards from the last pixel of the window, since right and bottom lie one
      // past it.
      return PointOf(window, {r.right - 1, r.bottom - 1}, {-1, -1}, 12, hit);
    case HTLEFT:
      // Half way down the side, well away from the corners, which answer with hit codes of their
      // own.
      return PointOf(window, {r.left, mid_y}, {1, 0}, 12, hit);
    case HTTOP:
      return PointOf(window, {mid_x, r.top}, {0, 1}, 12, hit);
    default:
      break;
  }
  Check(false, "no way to find hit code " + std::to_string(hit));
  return {};
}

// --- pixels

uint32_t Face(const Picture& p) { return p.At(p.width / 2, p.height - 3); }

// Right and bottom are exclusive, as usual for a RECT: {0, 200, 473, 201} is one row of pixels. An
// empty rectangle gives true.
bool AllOf(const Picture& p, RECT r, uint32_t colour) {
  for (long y = r.top; y < r.bottom; ++y) {
    for (long x = r.left; x < r.right; ++x) {
      if (p.At(x, y) != colour) return false;
    }
  }
  return true;
}

// The emblem as the program file holds it, decoded from its 4-bit rows.
Picture EmblemResource(const std::string& program) {
  // Opened as data, the file is mapped for its resources and none of its code runs. The bytes stay
  // readable until FreeLibrary, so the pixels are copied into the Picture before that.
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the program file opens as data");
  HRSRC found = FindResourceA(module, "EMBLEM", MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  Check(found != nullptr, "the program holds the bitmap EMBLEM");
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  BITMAPINFOHEADER h;
  // A bitmap resource has no file header and begins directly with the BITMAPINFOHEADER.
  std::memcpy(&h, data, sizeof h);
  Check(h.biWidth == 103 && h.biHeight == 84, "the emblem is 103 x 84 bottom-up");
  // A biClrUsed of 0 stands for the full palette of 16 colours. Accepting just 0 or 16 is what
  // lets the pixel data be found at a fixed 16 * 4 bytes after the palette's start.
  Check(h.biBitCount == 4 && h.biCompression == BI_RGB && (h.biClrUsed == 0 || h.biClrUsed == 16),
        "the emblem has 16 colours, 4 bits per pixel, uncompressed");
  const unsigned char* palette = data + h.biSize;
  const unsigned char* bits = palette + 16 * 4;
  // Bitmap rows are padded to whole 32-bit units: 103 pixels * 4 bits = 412 bits, (412 + 31) / 32
  // = 13 units, so 52 bytes a row.
  const size_t stride = ((h.biWidth * 4 + 31) / 32) * 4;
  Check(bits + stride * h.biHeight <= data + size, "the emblem's rows fit its resource");
  Picture p;
  p.width = h.biWidth;
  p.height = h.biHeight;
  for (int y = 0; y < p.height; ++y) {
    // The resource stores its bottom row first, while a Picture starts at the top: y = 0 reads
    // stored row 83.
    const unsigned char* row = bits + stride * (p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      // Two pixels share a byte, the left one in the high half: a byte 0x1C holds colour 1 for an
      // even x and colour 12 for the odd x after it.
      const int index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
      const unsigned char* q = palette + index * 4;  // blue, green, red, reserved
      p.pixels.push_back((uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0]);
    }
  }
  FreeLibrary(module);
  return p;
}

// The program's icon, small, as the title bar draws it: found in the title
// bar's left part, its opaque pixels matching.
void CheckTitleBarIcon(HWND window, const std::string& program) {
  // The exact place and the title bar's background are not assumed: the icon is drawn here once
  // more, and its opaque pixels are looked for at every offset within the top left 32 x 32 pixels.
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the program file opens as data");
  const int size = GetSystemMetrics(SM_CXSMICON);
  HICON icon = static_cast<HICON>(LoadImageA(module, "MAINICON", IMAGE_ICON, size, size, 0));
  Check(icon != nullptr, "the program holds MAINICON");
  // The icon drawn twice, on black and on white: where both agree it is opaque.
  Picture on[2];
  for (int pass = 0; pass < 2; ++pass) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, dib);
    RECT all{0, 0, size, size};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(pass ? WHITE_BRUSH : BLACK_BRUSH)));
    DrawIconEx(mem, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing calls back in a batch. They must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    on[pass].width = on[pass].height = size;
    // The top byte is no colour, and what GDI leaves there varies. It is dropped so that the
    // values compare with the 0xRRGGBB pixels of a capture.
    for (int i = 0; i < size * size; ++i) on[pass].pixels.push_back(px[i] & 0xFFFFFF);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. The pixels have been copied by now, as `bits` goes with the bitmap.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
  }
  DestroyIcon(icon);
  FreeLibrary(module);

  // Look passes true and gets a picture in client coordinates; false is passed here because the
  // title bar lies outside the client area.
  const Picture bar = Driver::Capture(window, false);
  // With a 16 pixel icon both offsets run from 0 to 16, which makes 289 places to try. An icon
  // larger than 32 pixels would leave none, and the check would fail.
  for (int top = 0; top + size <= 32; ++top) {
    for (int left = 0; left + size <= 32; ++left) {
      bool match = true;
      for (int y = 0; y < size && match; ++y) {
        for (int x = 0; x < size && match; ++x) {
          const uint32_t c = on[0].At(x, y);
          // Where the two drawings differ, the background shows through fully or partly, and the
          // title bar's own colour there is unknown, so such pixels are passed over.
          if (c == on[1].At(x, y)) match = bar.At(left + x, top + y) == c;
        }
      }
      if (match) return;
    }
  }
  Check(false, "the title bar shows the program's icon");
}

// --- the look

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

void CheckWelcomeText(HWND memo) {
  const std::vector<std::string> lines = Lines(Driver::Text(memo));
  // No contact lines follow the 23 lines.
  Check(lines.size() == 23, "the text has its 23 lines, has " + std::to_string(lines.size()));
  // The lines whose blanks, quotes and stops are easy to lose.
  const std::map<int, std::string> exact = {
      {1, ""},
      {2, "Welcome to the Orvex Quell Air Lines install program."},
      {3, "This program will install the Quell Air Lines  on your "},
      {4, "Brisko's Keswin Orvex."},
      {10, "must copy the install file and the folder \"orx-qal-data\" in the "},
      {12, "\"Aircraft.cfg\" file."},
      {16, "Click Next to continue with the install program."},
      {18, "Note: "},
      {21, "software. "},
      {22, "If you use this software, you agree to these terms."},
      {23, ""},
  };
  for (const auto& [number, text] : exact) CheckEqual(lines[number - 1], text, "line " + std::to_string(number));
  // Both lists are checked in both directions, so a blank that appears where none belongs fails as
  // well as one that is lost. Lines missing from the table above, such as 7, are tested for this
  // much but not for their words.
  const std::vector<int> with_trailing_blank = {3, 6, 9, 10, 11, 18, 19, 20, 21}, empty = {1, 5, 8, 14, 17, 23};
  auto among = [](const std::vector<int>& set, int n) { return std::find(set.begin(), set.end(), n) != set.end(); };
  for (int n = 1; n <= 23; ++n) {
    const std::string& line = lines[n - 1];
    const std::string which = "line " + std::to_string(n);
    Check(line.empty() == among(empty, n), which + (among(empty, n) ? " is empty" : " has text"));
    const bool blank = !line.empty() && line.back() == ' ';
    Check(blank == among(with_trailing_blank, n),
          which + (among(with_trailing_blank, n) ? " ends in a blank" : " ends without a blank"));
  }
}

void Look(Driver& d) {
  HWND welcome = OpenWelcome(d);
  const WelcomeControls c = ControlsOf(welcome);

  const LONG style = GetWindowLongA(welcome, GWL_STYLE), ex_style = GetWindowLongA(welcome, GWL_EXSTYLE);
  // WS_CAPTION is made of two bits, one of which is WS_BORDER. A plain nonzero test would take a
  // mere border for a title bar.
  Check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_THICKFRAME),
        "a title bar with a system menu and a sizeable frame");
  Check(!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(ex_style & WS_EX_CONTEXTHELP), "the close box only");
  CheckTitleBarIcon(welcome, d.Options().program);
  RECT client, frame;
  GetClientRect(welcome, &client);
  GetWindowRect(welcome, &frame);
  Check(client.right == kClientWidth && client.bottom == kClientHeight, "client area 473 x 241");
  const long width = frame.right - frame.left, height = frame.bottom - frame.top;
  // On a screen 1024 wide a frame of 489 has its left edge at (1024 - 489) / 2 = 267. On a screen
  // smaller than the frame the edge is 0, so the title bar stays in reach.
  const long left = std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const long top = std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  Check(frame.left == left && frame.top == top, "centred on the screen");

  struct Row {
    const char* what;
    HWND control;
    RECT expected;  // left, top, right, bottom in the client area
  };
  const Row rows[] = {
      {"Image1", c.image1, {0, 0, 103, 84}},       {"Image2", c.image2, {120, 16, 152, 48}},
      {"Bevel1", c.bevel, {0, 200, 473, 217}},     {"Memo1", c.memo, {168, 0, 465, 193}},
      {"Button1", c.cancel, {392, 216, 467, 241}}, {"Button2", c.next, {304, 216, 379, 241}},
  };
  for (const Row& row : rows) {
    const RECT r = Driver::RectIn(welcome, row.control);
    char text[160];
    // The text is built from the actual rectangle, so that a failure says where the control really
    // is.
    std::snprintf(text, sizeof text, "%s at %ld,%ld,%ld,%ld", row.what, r.left, r.top, r.right, r.bottom);
    Check(EqualRect(&r, &row.expected) != FALSE, text);
  }

  const LONG memo_style = GetWindowLongA(c.memo, GWL_STYLE);
  Check((memo_style & ES_MULTILINE) && (memo_style & ES_READONLY) && (memo_style & WS_VSCROLL),
        "the text box: multi-line, read-only, a vertical scroll bar");
  // An edit control has no style for wrapping. A multi-line one wraps when it lacks horizontal
  // scrolling, so the absence of these two styles is what is tested.
  Check(!(memo_style & (WS_BORDER | ES_AUTOHSCROLL | WS_HSCROLL)) &&
            !(GetWindowLongA(c.memo, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)),
        "the text box: no border, lines wrapped");
  CheckWelcomeText(c.memo);
  // Rounded up, so that a partly visible row counts: 193 / 13 is a little under 15, and (193 + 12)
  // / 13 = 15. The text needs at least 16 lines for the scroll bar to have a use.
  const LRESULT rows_shown = (193 + 12) / 13;
  Check(SendMessageA(c.memo, EM_GETLINECOUNT, 0, 0) > rows_shown, "the text is taller than the box");
  Check(SendMessageA(c.memo, EM_GETFIRSTVISIBLELINE, 0, 0) == 0, "the text starts at its top");
  Check(Driver::Focus(welcome) == c.memo, "the focus is on the text box");
  Check(DefaultLook(c.next) && !DefaultLook(c.cancel), "Next wears the default button's frame");

  // Line to line in the text: MS Sans Serif at 11 pixels is 13 high.
  const LRESULT line2 = SendMessageA(c.memo, EM_POSFROMCHAR, SendMessageA(c.memo, EM_LINEINDEX, 1, 0), 0);
  // EM_LINEINDEX counts from 0, so 2 is the third line, and it gives the index of that line's
  // first character. EM_POSFROMCHAR returns that character's position with y in the high word.
  const LRESULT line3 = SendMessageA(c.memo, EM_POSFROMCHAR, SendMessageA(c.memo, EM_LINEINDEX, 2, 0), 0);
  Check(HIWORD(line3) - HIWORD(line2) == 13, "the text's lines are 13 pixels apart");

  const Picture p = Driver::Capture(welcome, true);
  // Face samples x = 473 / 2 = 236, y = 241 - 3 = 238: below the bevel and left of Next, which
  // starts at 304. The colour found there is the background that later checks compare with.
  const uint32_t face = Face(p);
  const COLORREF system_face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its lowest byte, a Picture in its highest, so the channels are put in
  // the other order before comparing.
  Check(face == ((uint32_t{GetRValue(system_face)} << 16) | (uint32_t{GetGValue(system_face)} << 8) |
                 GetBValue(system_face)),
        "the window has the button-face colour");
  // The emblem unscaled at the top left, as the resource holds it, in red and black.
  const Picture emblem = EmblemResource(d.Options().program);
  int red = 0, black = 0;
  for (int y = 0; y < emblem.height; ++y) {
    for (int x = 0; x < emblem.width; ++x) {
      const uint32_t e = emblem.At(x, y);
      // The emblem sits at the client area's origin, so the same x and y apply to both pictures.
      // The message is composed just for a pixel that differs.
      if (p.At(x, y) != e) {
        char text[96];
        std::snprintf(text, sizeof text, "Image1 at %d,%d: %06x on the screen, %06x in the bitmap", x, y, p.At(x, y),
                      e);
        Check(false, text);
      }
      red += (e >> 16) > 0xA0 && (e & 0xFFFF) == 0;
      black += e == 0;
    }
  }
  // The comparison above would also pass if the resource and the screen were equally blank. These
  // minimum counts, out of 103 * 84 = 8652 pixels, rule that out.
  Check(red > 1000 && black > 500, "the emblem is red and black");
  Check(!AllOf(p, {120, 16, 152, 48}, face), "Image2 shows the icon");
  // The bevel: one etched line, dark over light, across the whole window.
  const uint32_t dark = p.At(0, 200), light = p.At(0, 201);
  // Without this the row checks below would say nothing: a bevel that was not drawn at all is also
  // one even colour across the window.
  Check(dark != face && light != face && dark != light, "the bevel's two lines differ from the face");
  Check(AllOf(p, {0, 200, kClientWidth, 201}, dark) && AllOf(p, {0, 201, kClientWidth, 202}, light),
        "the bevel's line runs across the window");
  // The bevel control reaches down to 217, but the rows under its line must be plain. The first
  // area stops at x 300 and y 216 to keep clear of the buttons; the second is the gap between the
  // text box and the bevel.
  Check(AllOf(p, {0, 202, 300, 216}, face) && AllOf(p, {0, 193, kClientWidth, 200}, face),
        "only the top edge of the bevel is drawn");
  // The first line is empty: the box's background shows, in the face colour
  // (the caret blinks at its left end).
  Check(AllOf(p, {172, 0, 440, 12}, face), "the text box stands on the window's colour");
  d.Shot(welcome, "welcome");
  CancelWelcome(d, welcome);
}

// --- a drag on the frame

void Drag(Driver& d) {
  HWND welcome = OpenWelcome(d);
  RECT before;
  GetWindowRect(welcome, &before);
  struct Case {
    const char* what;
    LRESULT hit;
    POINT by;
    bool moves;
  };
  // The sizing drags try both directions: the corner and the top edge are pulled outwards to
  // enlarge the window, and the left edge is pushed inwards to narrow it.
  const Case cases[] = {
      {"the title bar", HTCAPTION, {-60, -40}, true},
      {"the bottom right corner", HTBOTTOMRIGHT, {120, 90}, false},
      {"the left edge", HTLEFT, {80, 0}, false},
      {"the top edge", HTTOP, {0, -50}, false},
  };
  for (const Case& c : cases) {
    // Looked up again for each case, because the title bar drag has moved the window.
    const POINT from = PointOf(welcome, c.hit);
    DragFrom(d, welcome, from, {from.x + c.by.x, from.y + c.by.y});
    RECT after, client;
    GetWindowRect(welcome, &after);
    GetClientRect(welcome, &client);
    const std::string what = std::string("a drag on ") + c.what;
    Check(client.right == kClientWidth && client.bottom == kClientHeight, what + " keeps the client area");
    Check(after.right - after.left == before.right - before.left &&
              after.bottom - after.top == before.bottom - before.top,
          what + " keeps the window's size");
    if (c.moves) Check(after.left == before.left + c.by.x && after.top == before.top + c.by.y, what + " moves it");
    // The next drag is measured from where this one left the window. For the sizing drags the size
    // is checked but not the position, so a shift there must not count against the next case.
    before = after;
  }
  d.Shot(welcome, "after-drags");
  CancelWelcome(d, welcome);
}

// --- the keyboard

struct Key {
  WORD vk;
  bool alt = false, shift = false;
};

enum class Outcome { StaysOpen, ProgramEnds, MainWindow };

struct KeyCase {
  const char* what;
  std::vector<Key> keys;
  Outcome outcome;
  const char* focus = nullptr;  // StaysOpen: the control then focused ("" is the text box)
};

// Any name other than "" and "Cancel" gives Next. The name must not be null, which holds because
// the cases that stay open, the ones that reach this, all set a focus.
HWND Named(const WelcomeControls& c, const std::string& name) {
  return name.empty() ? c.memo : name == "Cancel" ? c.cancel : c.next;
}

void Keyboard(Driver& d) {
  // The same key appears with different focus on purpose: N does nothing in the text box but acts
  // as Next on Cancel, while Alt+N works from both. The Tab cases fix the order: text box, Cancel,
  // Next, and round again.
  const KeyCase cases[] = {
      {"Enter on opening", {{VK_RETURN}}, Outcome::StaysOpen, ""},
      {"Escape in the text box", {{VK_ESCAPE}}, Outcome::StaysOpen, ""},
      {"Escape on Cancel", {{VK_TAB}, {VK_ESCAPE}}, Outcome::StaysOpen, "Cancel"},
      {"Escape on Next", {{VK_TAB}, {VK_TAB}, {VK_ESCAPE}}, Outcome::StaysOpen, kNext},
      {"N in the text box", {{'N'}}, Outcome::StaysOpen, ""},
      {"Tab three times comes round", {{VK_TAB}, {VK_TAB}, {VK_TAB}}, Outcome::StaysOpen, ""},
      {"Shift+Tab goes back to Next", {{VK_TAB, false, true}}, Outcome::StaysOpen, kNext},
      {"Tab and Enter press Cancel", {{VK_TAB}, {VK_RETURN}}, Outcome::ProgramEnds},
      {"Tab twice and Enter press Next", {{VK_TAB}, {VK_TAB}, {VK_RETURN}}, Outcome::MainWindow},
      {"Alt+N in the text box", {{'N', true}}, Outcome::MainWindow},
      {"Alt+N on Cancel", {{VK_TAB}, {'N', true}}, Outcome::MainWindow},
      {"N alone on Cancel", {{VK_TAB}, {'N'}}, Outcome::MainWindow},
  };
  // Every case gets a program of its own, since all three outcomes finish with its exit.
  for (const KeyCase& k : cases) {
    const std::string what = k.what;
    HWND welcome = OpenWelcome(d);
    const WelcomeControls c = ControlsOf(welcome);
    const std::string before = Driver::ReadFile(d.PathIn("Aircraft.cfg"));
    for (const Key& key : k.keys) d.Press(welcome, key.vk, key.alt, key.shift);
    switch (k.outcome) {
      case Outcome::StaysOpen: {
        HWND focus = Named(c, k.focus);
        d.WaitUntil(
            [&] {
              // Checked at every poll, so a window that closes is reported as closed and not as a
              // focus that failed to arrive.
              Check(d.Running() && IsWindowVisible(welcome) && d.Windows().size() == 1,
                    what + ": the window stays open");
              return Driver::Focus(welcome) == focus;
            },
            what + ": the focus on the expected control");
        Check(SendMessageA(c.memo, EM_GETFIRSTVISIBLELINE, 0, 0) == 0, what + ": the text stays at its top");
        // The default button's frame follows a focused button, else sits on Next.
        const bool on_cancel = focus == c.cancel;
        Check(DefaultLook(c.cancel) == on_cancel && DefaultLook(c.next) == !on_cancel, what + ": the default frame");
        // Shift+Tab and Tab after the keys move the focus back and forth only
        // once the keys have all been handled: the window is then seen to
        // have stayed open after them, with the focus where it was.
        HWND before_it = focus == c.memo ? c.next : focus == c.cancel ? c.memo : c.cancel;
        // With the focus on Cancel, Shift+Tab must reach the text box and Tab must return to
        // Cancel. The first stop differs from the present focus; otherwise the wait could succeed
        // before the key was handled.
        for (const auto& [shift, stop] : {std::pair{true, before_it}, std::pair{false, focus}}) {
          d.Press(welcome, VK_TAB, false, shift);
          d.WaitUntil(
              [&] {
                Check(d.Running() && IsWindowVisible(welcome) && d.Windows().size() == 1,
                      what + ": the window stays open");
                return Driver::Focus(welcome) == stop;
              },
              what + ": Shift+Tab and Tab after the keys to move the focus");
        }
        // Repeated because the check before may have run too early: where the keys leave the focus
        // in place, as Enter on opening does, the first wait can succeed before they are handled.
        Check(SendMessageA(c.memo, EM_GETFIRSTVISIBLELINE, 0, 0) == 0,
              what + ": the text stays at its top after the keys");
        CancelWelcome(d, welcome);
        break;
      }
      case Outcome::ProgramEnds:
        CheckEnded(d, what);
        break;
      case Outcome::MainWindow: {
        HWND main = d.WaitForWindow(kMain);
        // The welcome window may be hidden or destroyed by now. IsWindowVisible is false in both
        // cases, so either passes.
        Check(!IsWindowVisible(welcome) && d.Windows().size() == 1, what + ": the main window alone");
        d.Click(Driver::Child(main, "Cancel"));
        CheckEnded(d, what + ", then the main window's Cancel");
        break;
      }
    }
    // Compared after the exit, when the program can no longer write to the file.
    CheckEqual(Driver::ReadFile(d.PathIn("Aircraft.cfg")), before, what + ": Aircraft.cfg");
  }
}

// Keys with Ctrl held, as a user presses them.
void PressWithControl(HWND top, Driver& d, WORD vk) {
  d.Press(top, VK_CONTROL);  // brings the window to the front first
  INPUT in[4] = {};
  const WORD seq[4] = {VK_CONTROL, vk, vk, VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = seq[i];
    in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  // Sent as one batch, so no other input can come between Ctrl and the key. The first two events
  // press the keys, the last two release them in reverse order.
  SendInput(4, in, sizeof(INPUT));
  Sleep(100);
}

void PutOnClipboard(const std::string& text) {
  Check(OpenClipboard(nullptr) != FALSE, "the clipboard opens");
  EmptyClipboard();
  // The clipboard takes movable memory, and CF_TEXT needs the closing zero, hence the extra byte.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  // From here on the system owns the memory, so it is not freed here.
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
}

// The text can be selected and scrolled, never changed.
void TextStaysFixed(Driver& d) {
  HWND welcome = OpenWelcome(d);
  const WelcomeControls c = ControlsOf(welcome);
  const std::string text = Driver::Text(c.memo);
  // Moves the caret off the empty first line, so that the Shift+Down after it selects a line with
  // text.
  d.Press(welcome, VK_DOWN);
  d.Press(welcome, VK_DOWN, false, /*shift=*/true);
  d.WaitUntil(
      [&] {
        const LRESULT selection = SendMessageA(c.memo, EM_GETSEL, 0, 0);
        // The low word is the start of the selection and the high word its end. They are equal
        // when there is just a caret.
        return LOWORD(selection) < HIWORD(selection);
      },
      "Shift+Down to select text");

  // With a selection and something on the clipboard, each of these would
  // change an editable box.
  PutOnClipboard("pasted");
  PressWithControl(welcome, d, 'X');
  PressWithControl(welcome, d, 'V');
  for (WORD vk : {WORD('X'), WORD(VK_SPACE), WORD(VK_BACK), WORD(VK_DELETE), WORD(VK_RETURN)}) d.Press(welcome, vk);

  for (int i = 0; i < 3; ++i) d.Press(welcome, VK_NEXT);
  d.WaitUntil([&] { return SendMessageA(c.memo, EM_GETFIRSTVISIBLELINE, 0, 0) > 0; }, "Page Down to scroll the text");
  // Keys are handled in turn: once the text has scrolled, the keys before
  // have been handled too.
  Check(Driver::Focus(welcome) == c.memo, "the text box keeps the focus");
  CheckEqual(Driver::Text(c.memo), text, "the text after typing, cutting and pasting");
  d.Shot(welcome, "scrolled");
  CancelWelcome(d, welcome);
}

// --- where the buttons and the close box lead

Picture Part(const Picture& p, RECT r) {
  // The result has its own origin at 0,0 and its pixels row by row, so its pixel list can be
  // compared directly with that of a capture of the same size.
  Picture out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  for (long y = r.top; y < r.bottom; ++y) {
    for (long x = r.left; x < r.right; ++x) out.pixels.push_back(p.At(x, y));
  }
  return out;
}

void NextHandsItsIcon(Driver& d) {
  HWND welcome = OpenWelcome(d);
  const WelcomeControls c = ControlsOf(welcome);
  // Taken before the click, because Next removes the welcome window from the screen.
  const Picture icon = Driver::Capture(c.image2, true);
  Check(icon.width == 32 && icon.height == 32, "Image2 is 32 x 32");
  d.Click(c.next);
  HWND main = d.WaitForWindow(kMain);
  Check(!IsWindowVisible(welcome), "Next closes the welcome window");
  const Picture shown = Driver::Capture(Driver::ChildOfClass(main, "OrxPicture"), true);
  Check(shown.width == 33 && shown.height == 33, "Image23 is 33 x 33");
  Check(Part(shown, {0, 0, 32, 32}).pixels == icon.pixels, "Image23 shows the very icon of Image2");
  const uint32_t face = shown.At(32, 32);
  // The picture is one pixel larger each way than the icon. If the icon were stretched to fit or
  // centred, it could spill into column 32 or row 32, which must be background throughout.
  Check(AllOf(shown, {32, 0, 33, 33}, face) && AllOf(shown, {0, 32, 33, 33}, face), "unscaled, at the top left");
  d.Shot(main, "after-next");
  d.Click(Driver::Child(main, "Cancel"));
  CheckEnded(d, "the main window's Cancel");
}

// Closing the window does not end the program as its Cancel button does: the main window follows,
// as after Next, but without the icon. Each way of closing is taken through a whole install.
void CloseWithoutNext(Driver& d) {
  struct Case {
    const char* what;
    void (*close)(Driver&, HWND);
  };
  const Case cases[] = {
      {"the close box",
       [](Driver&, HWND w) {
         const POINT p = PointOf(w, HTCLOSE);
         MouseAt(p, 0);
         MouseAt(p, MOUSEEVENTF_LEFTDOWN);
         MouseAt(p, MOUSEEVENTF_LEFTUP);
       }},
      {"the system menu's Close",
       [](Driver& d, HWND w) {
         // Alt+Space opens the system menu, and C then chooses Close in it.
         d.Press(w, VK_SPACE, /*alt=*/true);
         d.Press(w, 'C');
       }},
      {"Alt+F4", [](Driver& d, HWND w) { d.Press(w, VK_F4, /*alt=*/true); }},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    HWND welcome = OpenWelcome(d);
    c.close(d, welcome);
    HWND main = d.WaitForWindow(kMain);
    Check(!IsWindowVisible(welcome), what + " closes the welcome window");
    const Picture shown = Driver::Capture(Driver::ChildOfClass(main, "OrxPicture"), true);
    // The colour is not fixed in advance: a picture that is one colour throughout holds no icon.
    Check(AllOf(shown, {0, 0, shown.width, shown.height}, shown.At(0, 0)), what + ": Image23 stays empty");
    // Install works as after Next.
    HWND install = Driver::Child(main, "Install");
    Check(Driver::Focus(main) == install, what + ": Install has the focus");
    d.Press(main, VK_RETURN);
    HWND result = d.WaitForWindow("orx-qal-install");
    d.Press(result, VK_RETURN);
    d.WaitUntil([&] { return !IsWindow(result) || !IsWindowVisible(result); }, "the result box to close");
    // The status line is found by its full text, so a different count would give null. The folder
    // is then counted as well, to hold the program to what it reports.
    Check(Driver::Child(main, "Install finished --> Files extracted: 3") != nullptr,
          what + ": the status line after Install");
    Check(Driver::FilesIn(d.PathIn("texture.1")).size() == 3, what + ": texture.1 holds the three files");
    d.Shot(main, "installed");
    d.Click(Driver::Child(main, "Cancel"));
    CheckEnded(d, what + ", then the main window's Cancel");
  }
}

// Every file and folder below `folder`, with the files' bytes.
void Snapshot(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& out) {
  // Keys are paths relative to the first folder. Folders end in a backslash and hold no bytes, so
  // an empty one is recorded too: "texture.1\" next to "texture.1\orx_t.bmp".
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    // Every listing has these two entries for the folder itself and its parent; following them
    // would recurse without end.
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[prefix + name + "\\"] = "";
      Snapshot(folder + "\\" + name, prefix + name + "\\", out);
    } else {
      out[prefix + name] = Driver::ReadFile(folder + "\\" + name);
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

// Answering Yes must not change anything by itself: the user can still cancel in the welcome
// window. This configuration brings up the question first, so OpenWelcome, which expects the
// welcome window alone, cannot be used.
void CancelAfterOverwriteYes(Driver& d) {
  d.MakeAircraftFolder({.config = "installed.cfg"});
  // The earlier install's texture folder, which an install would refill.
  CreateDirectoryA(d.PathIn("texture.1").c_str(), nullptr);
  FILE* f = std::fopen(d.PathIn("texture.1\\orx_t.bmp").c_str(), "wb");
  Check(f != nullptr, "cannot write the old texture");
  std::fputs("an older texture", f);
  std::fclose(f);
  std::map<std::string, std::string> before, after;
  // Taken before the start, so that changes made before or during the question are caught too.
  Snapshot(d.Folder(), "", before);

  d.Start();
  HWND question = d.WaitForWindow("Confirm");
  d.Press(question, 'Y');
  HWND welcome = d.WaitForWindow(kWelcome);
  Check(d.Windows().size() == 1, "after the answer the welcome window stands alone");
  d.Click(ControlsOf(welcome).cancel);
  CheckEnded(d, "Cancel after a Yes");
  Snapshot(d.Folder(), "", after);
  // Equal counts, together with every earlier name being found below, mean that nothing was added
  // either.
  Check(after.size() == before.size(), "the same files and folders after Cancel");
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    // Has to come before the comparison of the bytes, which reads through the iterator.
    Check(it != after.end(), name + " is still there");
    Check(it->second == bytes, name + " is unchanged byte for byte");
  }
}

const Scenario kScenarios[] = {
    E2E("welcome-window-look", Look),
    E2E("welcome-drag-keeps-size", Drag),
    E2E("welcome-keyboard", Keyboard),
    E2E("welcome-text-stays-fixed", TextStaysFixed),
    E2E("welcome-next-hands-icon", NextHandsItsIcon),
    E2E("welcome-closed-without-next", CloseWithoutNext),
    E2E("welcome-cancel-after-overwrite-yes", CancelAfterOverwriteYes),
};
// An object and not a call, because its constructor runs during static initialisation. It must
// stay below kScenarios, which it is built from.
const ScenarioTable registered(kScenarios);
}  // namespace
