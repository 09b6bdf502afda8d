#include "toolkit/application.h"

#include <exception>
#include <stdexcept>

#include "toolkit/application_title.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_texts.h"

namespace {
constexpr char kApplicationClass[] = "OrxApplication";
constexpr UINT kActivateForm = WM_APP + 1;

void CodePageLowerCase(std::string& text) {
  if (!text.empty()) CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
}
}  // namespace

Application& Application::Get() {
  static Application app;
  return app;
}

void Application::Initialize(HINSTANCE instance) {
  instance_ = instance;
  char path[MAX_PATH * 4] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  title_ = ApplicationTitleFromPath(path, CodePageLowerCase);
  icon_.Reset(static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, 32, 32, 0)));
  small_icon_.Reset(static_cast<HICON>(
      LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  // Without its window the program cannot show a form: the error box, then the end.
  Guard([this] { MakeWindow(); });
  if (!handle_) Terminate();
}

void Application::MakeWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = icon_.get();
  wc.hIconSm = small_icon_.get();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kApplicationClass;
  RegisterClassExA(&wc);
  // A zero-size window on the screen: it carries the task-bar entry (title
  // and icon) and owns every form, so the forms' captions stay out of the
  // task bar.
  handle_ = CreateWindowExA(
      0, kApplicationClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance_, nullptr);
  if (!handle_) throw std::runtime_error(toolkit_texts::WindowNotCreated(kApplicationClass, GetLastError()));
  SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
  SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  if (!StartsMinimized()) ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

bool Application::StartsMinimized() const {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  GetStartupInfoA(&info);
  if (!(info.dwFlags & STARTF_USESHOWWINDOW)) return false;
  return info.wShowWindow == SW_MINIMIZE || info.wShowWindow == SW_SHOWMINIMIZED ||
         info.wShowWindow == SW_SHOWMINNOACTIVE || info.wShowWindow == SW_FORCEMINIMIZE;
}

void Application::Run() {
  if (main_form_ && !terminated_) {
    if (StartsMinimized()) {
      // Waits as a task-bar entry; the forms come up when the user restores it.
      ShowWindow(handle_, SW_SHOWMINNOACTIVE);
      while (IsIconic(handle_) && !terminated_) HandleMessage();
    }
    if (!terminated_) main_form_->Show();
    while (!terminated_) HandleMessage();
  }
  // Forms go in the reverse order of their making.
  while (!forms_.empty()) forms_.pop_back();
  main_form_ = nullptr;
  active_form_ = nullptr;
  if (handle_) DestroyWindow(handle_);
  handle_ = nullptr;
  // The class names the icons; both go once no window uses them.
  UnregisterClassA(kApplicationClass, instance_);
  icon_.Reset();
  small_icon_.Reset();
}

bool Application::PreTranslate(MSG& msg) {
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  Form* form = root ? Form::FromHandle(root) : nullptr;
  if (!form) return false;
  const bool escape =
      (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) && msg.wParam == VK_ESCAPE;
  // A form without a cancel button does nothing on Escape; a multi-line text
  // box would otherwise turn it into WM_CLOSE for its parent.
  if (escape && !form->CancelButton()) return true;
  // Enter presses the focused push button. Done here because the dialog
  // manager goes by the button's default style, which it also changes
  // itself when Tab moves the focus.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    // A control of another make may sit in the form; it is left to itself.
    Button* button = IsChild(root, focus) ? Button::FromHandle(focus) : nullptr;
    if (button) {
      button->Click();
      return true;
    }
  }
  // Tab moves along the form's tab stops, unless the control takes it.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
    HWND focus = GetFocus();
    if (!(SendMessageA(focus, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&msg)) &
          (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
      form->SelectNextControl((GetKeyState(VK_SHIFT) & 0x8000) != 0);
      return true;
    }
  }
  return IsDialogMessageA(root, &msg) != FALSE;
}

bool Application::ProcessMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (!PreTranslate(msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

void Application::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void Application::HandleMessage() {
  if (!ProcessMessage() && !terminated_) WaitMessage();
}

void Application::Terminate() {
  terminated_ = true;
  // Wakes a loop that waits; no WM_QUIT, which would close the system's
  // error box at once.
  if (handle_) PostMessageA(handle_, WM_NULL, 0, 0);
}

void Application::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox(toolkit_texts::UnexpectedFailure);
  }
}

void Application::SetBusy(bool busy) {
  busy_depth_ += busy ? 1 : -1;
  if (busy_depth_ < 0) busy_depth_ = 0;
  SetCursor(LoadCursor(nullptr, Busy() ? IDC_WAIT : IDC_ARROW));
}

HWND Application::ModalOwner() const {
  HWND active = GetActiveWindow();
  if (active && Form::FromHandle(active)) return active;
  if (active_form_ && active_form_->Visible()) return active_form_->Handle();
  return handle_;
}

void Application::FormDestroyed(Form* form) {
  if (active_form_ == form) active_form_ = nullptr;
  if (main_form_ == form) main_form_ = nullptr;
}

LRESULT CALLBACK Application::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Application& app = Get();
  switch (msg) {
    case WM_CLOSE:
      // The Close command of the task-bar entry.
      if (app.main_form_) app.main_form_->Close();
      return 0;
    case WM_SETFOCUS:
      // A click on the task-bar entry activates this window; the user means
      // the form on top. Passed on after the activation has settled.
      PostMessageA(hwnd, kActivateForm, 0, 0);
      return 0;
    case kActivateForm: {
      Form* target = app.active_form_ ? app.active_form_ : app.main_form_;
      if (target && target->Visible() && IsWindowEnabled(target->Handle())) SetActiveWindow(target->Handle());
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

namespace {
struct DisableContext {
  std::vector<HWND>* windows;
  HWND keep;
};

BOOL CALLBACK DisableOne(HWND hwnd, LPARAM lp) {
  auto* ctx = reinterpret_cast<DisableContext*>(lp);
  if (hwnd != ctx->keep && hwnd != Application::Get().Handle() && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    ctx->windows->push_back(hwnd);
  }
  return TRUE;
}
}  // namespace

DisabledWindows::DisabledWindows(HWND keep) : keep_(keep) {
  DisableContext ctx{&windows_, keep};
  EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&ctx));
  for (HWND hwnd : windows_) EnableWindow(hwnd, FALSE);
}

DisabledWindows::~DisabledWindows() {
  for (HWND hwnd : windows_) {
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
}
