// Guard objects for GDI and icon handles, and the fonts the toolkit uses.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

// Frees a handle of the kind it holds, once, on destruction.
template <class Handle, class Free>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle h) : h_(h) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void Reset(Handle h = nullptr) {
    if (h_) Free{}(h_);
    h_ = h;
  }

 private:
  Handle h_ = nullptr;
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
// Only for icons made or copied by us: the shared ones of LoadIcon are the system's.
struct DestroyIconHandle {
  void operator()(HICON h) const { DestroyIcon(h); }
};

using FontHandle = OwnedHandle<HFONT, DeleteGdiObject>;
using BitmapHandle = OwnedHandle<HBITMAP, DeleteGdiObject>;
using PenHandle = OwnedHandle<HPEN, DeleteGdiObject>;
using IconHandle = OwnedHandle<HICON, DestroyIconHandle>;

// Selects an object into a DC for one scope.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectGuard() { SelectObject(dc_, old_); }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDC() { DeleteDC(dc_); }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDC() { ReleaseDC(hwnd_, dc_); }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

struct FontSpec {
  std::string face = "MS Sans Serif";
  int char_height = 11;  // pixels, without the internal leading
  bool bold = false;
};

// The forms' font: "MS Sans Serif", 11 pixels, as the layouts assume.
FontSpec FormFont();
FontHandle CreateFontFrom(const FontSpec& spec);
// The system's message font, for the boxes.
FontHandle CreateMessageFont();
