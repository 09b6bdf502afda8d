// Reads another process's windows as a test driver sees them: its top-level
// windows, their controls, their texts and classes.
#pragma once

#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

namespace window_probe {

// A program busy for a while (the entry writer runs no window loop) answers
// late, not wrongly: only a hang, of minutes, gives up.
constexpr UINT kAnswerLimitMs = 5 * 60 * 1000;

// WM_GETTEXT reaches into the other process; GetWindowText does not for
// controls.
inline std::string Text(HWND hwnd) {
  char buffer[4096] = {};
  SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, kAnswerLimitMs,
                      nullptr);
  return buffer;
}

// The characters the window shows, whatever code page its program wrote.
inline std::wstring WideText(HWND hwnd) {
  wchar_t buffer[4096] = {};
  SendMessageTimeoutW(hwnd, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                      kAnswerLimitMs, nullptr);
  return buffer;
}

inline std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

struct TopSearch {
  DWORD pid;
  std::vector<HWND> found;
};

inline BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TopSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  RECT r;
  if (owner == search->pid && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &r) && r.right > r.left && r.bottom > r.top)
    search->found.push_back(hwnd);
  return TRUE;
}

inline BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

// The process's visible top-level windows that have a size: the
// application's own task-bar window has none.
inline std::vector<HWND> TopWindows(DWORD pid) {
  TopSearch search{pid, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every window below `top`, children of children included.
inline std::vector<HWND> Children(HWND top) {
  std::vector<HWND> found;
  EnumChildWindows(top, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The window below `top` whose text is `text`, or nullptr.
inline HWND ChildWithText(HWND top, const std::string& text) {
  for (HWND child : Children(top))
    if (Text(child) == text) return child;
  return nullptr;
}

}  // namespace window_probe
