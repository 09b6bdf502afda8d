/*
 * Builds the program's modal boxes. MessageDialog measures its text in the form's own font, lets
 * LayOutMessageDialog place the parts, sizes the window and then makes the controls;
 * ShowMessageBox and ShowConfirmation differ in the caption, icon and buttons they pass.
 * PasswordDialog uses fixed positions instead. Button ids double as modal results, so the callers
 * compare what ShowModal returns with those ids. The error box uses the system's MessageBox and
 * does its own disabling of windows and restoring of focus.
 */
#include "toolkit/dialogs.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/error_box_text.h"
#include "toolkit/form.h"
#include "toolkit/screen_layout.h"
#include "toolkit/toolkit_texts.h"

namespace {
namespace texts = toolkit_texts;

// Both the forms' creation and AdjustWindowRectEx use these styles; if the two differed, the
// client area would miss the size laid out.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

struct ButtonSpec {
  const char* caption;
  int id;
};

DialogUnits UnitsOf(HFONT font) {
  WindowDC screen(nullptr);
  SelectGuard select(screen.get(), font);
  TEXTMETRICA tm{};
  GetTextMetricsA(screen.get(), &tm);
  // The average width of the alphabet, as dialog templates measure it.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32A(screen.get(), kAlphabet, 52, &size);
  // Dividing by 26, adding 1 and halving rounds the average of 52 letters to the nearest pixel: an
  // extent of 338 gives 13, then 14 / 2 = 7, where 338 / 52 is 6.5.
  return {(size.cx / 26 + 1) / 2, tm.tmHeight};
}

// The text's extent, broken at word boundaries to at most half the screen.
SIZE WrappedExtent(HFONT font, const std::string& text) {
  WindowDC screen(nullptr);
  SelectGuard select(screen.get(), font);
  // The right edge is the width at which lines break. DT_CALCRECT draws nothing and rewrites the
  // rectangle to the space needed; a single word wider than the limit widens it.
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawTextA(screen.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
  return {r.right - r.left, r.bottom - r.top};
}

// A message dialog: the text (with an icon when given) and one row of buttons.
class MessageDialog : public Form {
 public:
  MessageDialog(const std::string& caption, const std::string& text, HICON icon, const std::vector<ButtonSpec>& specs,
                int default_id, int cancel_id)
      : Form(FormArgs{.caption = caption,
                      .style = kDialogStyle,
                      .ex_style = kDialogExStyle,
                      .message_font = true,
                      .own_icon = false}) {
    // The Form base is complete by now, so its font and window handle can be used.
    const SIZE extent = WrappedExtent(Font(), text);
    // The system's icon size: 32 at 96 DPI, larger on a high-DPI screen, where
    // the icon's box would otherwise cut it.
    const MessageDialogLayout layout = LayOutMessageDialog(UnitsOf(Font()), extent.cx, extent.cy, icon != nullptr,
                                                           GetSystemMetrics(SM_CXICON), static_cast<int>(specs.size()));
    RECT frame{0, 0, layout.client_width, layout.client_height};
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (icon) {
      icon_ = std::make_unique<PictureBox>(PictureArgs{.control = {.parent = Handle(), .bounds = layout.icon}});
      icon_->SetIcon(icon);
    }
    // With auto_size on, the label would measure the text as a single line and overwrite the width
    // laid out here.
    text_ = std::make_unique<Label>(
        LabelArgs{.control = {.parent = Handle(), .bounds = layout.text, .text = text}, .auto_size = false});
    // Break lines as measured above.
    SetWindowLongA(text_->Handle(), GWL_STYLE, (GetWindowLongA(text_->Handle(), GWL_STYLE) & ~SS_TYPEMASK) | SS_LEFT);
    for (size_t i = 0; i < specs.size(); ++i) {
      auto button = std::make_unique<Button>(
          ButtonArgs{.control = {.parent = Handle(), .bounds = layout.buttons[i], .text = specs[i].caption},
                     .id = specs[i].id,
                     .modal_result = specs[i].id});
      // One button may take both roles, as the lone OK does. Without a cancel button,
      // Application::PreTranslate swallows Escape.
      if (specs[i].id == default_id) SetDefaultButton(button.get());
      if (specs[i].id == cancel_id) SetCancelButton(button.get());
      buttons_.push_back(std::move(button));
    }
  }

 private:
  // These members are destroyed before the Form base, which matters because a Button's destructor
  // still looks up its form to remove itself.
  std::unique_ptr<PictureBox> icon_;
  std::unique_ptr<Label> text_;
  std::vector<std::unique_ptr<Button>> buttons_;
};
}  // namespace

void ShowMessageBox(const std::string& text) {
  MessageDialog box(Application::Get().Title(), text, nullptr, {{texts::Ok, IDOK}}, IDOK, IDOK);
  box.ShowModal();
}

int ShowConfirmation(const std::string& question) {
  // The system's shared icon: the picture box takes a copy of its own.
  MessageDialog box(texts::Confirm, question, LoadIcon(nullptr, IDI_QUESTION),
                    {{texts::Yes, IDYES}, {texts::No, IDNO}, {texts::Cancel, IDCANCEL}}, IDYES, IDCANCEL);
  const int chosen = box.ShowModal();
  // Any result other than Yes or No counts as Cancel, so callers have just three answers to
  // handle.
  return chosen == IDYES || chosen == IDNO ? chosen : IDCANCEL;
}

void ShowErrorBox(const std::string& message) {
  Application& app = Application::Get();
  // Noted before any window is disabled, since disabling can move the activation and the focus.
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  HWND owner = app.ModalOwner();
  {
    // Null keeps no window out of the disabling. The block ends before the focus is restored
    // because a disabled window cannot take it; the destructor enables the windows again first.
    DisabledWindows others(nullptr);
    // The owner stays enabled for MessageBox to disable and enable itself.
    if (owner) EnableWindow(owner, TRUE);
    const std::string text = ErrorBoxText(message);
    MessageBoxA(owner, text.c_str(), app.Title().c_str(), MB_OK | MB_ICONERROR);
  }
  // Messages are still handled while the box is open, so either window may have gone or been
  // hidden by now.
  if (active && IsWindow(active) && IsWindowVisible(active)) SetActiveWindow(active);
  if (focus && IsWindow(focus) && IsWindowEnabled(focus)) SetFocus(focus);
}

namespace {
class PasswordDialog : public Form {
 public:
  // The right edges line up 12 pixels inside the 280-pixel client width: 12 + 256 = 268 for the
  // entry, 193 + 75 = 268 for Cancel. OK ends at 187, which leaves a gap of 6 between the buttons.
  explicit PasswordDialog(const std::string& prompt)
      : Form(FormArgs{.caption = texts::Password,
                      .client_width = 280,
                      .client_height = 96,
                      .style = kDialogStyle,
                      .ex_style = kDialogExStyle,
                      .message_font = true,
                      .own_icon = false}),
        prompt_(LabelArgs{.control = {.parent = Handle(), .bounds = {12, 12, 256, 13}, .text = prompt},
                          .auto_size = false}),
        entry_(TextBoxArgs{.control = {.parent = Handle(), .bounds = {12, 32, 256, 21}}, .password = true}),
        ok_(ButtonArgs{.control = {.parent = Handle(), .bounds = {112, 62, 75, 25}, .text = texts::Ok},
                       .id = IDOK,
                       .modal_result = IDOK}),
        cancel_(ButtonArgs{.control = {.parent = Handle(), .bounds = {193, 62, 75, 25}, .text = texts::Cancel},
                           .id = IDCANCEL,
                           .modal_result = IDCANCEL}) {
    // This limits what the user types or pastes; text set by the program is not held to it.
    SendMessageA(entry_.Handle(), EM_LIMITTEXT, 80, 0);
    SetDefaultButton(&ok_);
    SetCancelButton(&cancel_);
  }
  std::string Entered() const { return entry_.Text(); }

 private:
  // Initialised in this order whatever the constructor's list says, so moving a member changes the
  // order in which the child windows are made.
  Label prompt_;
  TextBox entry_;
  Button ok_;
  Button cancel_;
};
}  // namespace

std::optional<std::string> AskPassword(const std::string& prompt) {
  PasswordDialog dialog(prompt);
  if (dialog.ShowModal() != IDOK) return std::nullopt;
  // The text comes from the entry's window, so it is read while the dialog still exists. OK on an
  // empty entry gives an empty string, which is distinct from no value.
  return dialog.Entered();
}
