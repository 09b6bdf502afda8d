/*
 * Builds the welcome window and answers its two buttons. The constructor creates the controls,
 * fills in the pictures and wires the clicks; Next hands the icon picture to Form1 and closes this
 * window, while Cancel closes both. The handlers use Form1 unchecked, so the main window must
 * exist before a button can be clicked.
 */
#include "ui/welcm.h"

#include <string>

#include "install/profile.h"
#include "install/welcome_text.h"
#include "toolkit/application.h"
#include "ui/MainForm.h"
#include "ui/welcome_texts.h"

TForm2* Form2 = nullptr;

namespace {
namespace texts = welcome_texts;

FormArgs WindowArgs() {
  FormArgs args;
  args.caption = WelcomeCaption(installer_profile::Livery);
  args.client_width = 473;
  // The button row starts at 216 and is 25 high, so it ends exactly here.
  args.client_height = 241;
  args.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  args.lock_size = true;
  return args;
}

// The emblem from the program's resources; the picture box keeps a copy.
BitmapHandle LoadEmblem() {
  return BitmapHandle(static_cast<HBITMAP>(
      LoadImageA(Application::Get().Instance(), "EMBLEM", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

}  // namespace

TForm2::TForm2()
    : Form(WindowArgs()),
      Image1(PictureArgs{.control = ChildAt(Handle(), {0, 0, 103, 84}), .auto_size = true}),
      Image2(PictureArgs{.control = ChildAt(Handle(), {120, 16, 32, 32}), .auto_size = true}),
      Memo1(TextBoxArgs{
          .control = ChildAt(Handle(), {168, 0, 297, 193}, WelcomeText(installer_profile::Livery, OwnWelcomeText())),
          .multi_line = true,
          .read_only = true,
          .border = false,
          .vertical_scroll = true,
          .want_return = true}),
      Bevel1(BevelArgs{.control = ChildAt(Handle(), {0, 200, 473, 17}), .shape = BevelShape::TopLine}),
      Button1(ButtonArgs{.control = ChildAt(Handle(), {392, 216, 75, 25}, texts::Cancel)}),
      Button2(ButtonArgs{.control = ChildAt(Handle(), {304, 216, 75, 25}, texts::Next)}) {
  // The temporary BitmapHandle ends with this statement; the picture box goes on with its copy.
  Image1.SetBitmap(LoadEmblem().get());
  Image2.SetIcon(Application::Get().Icon());
  SetDefaultButton(&Button2);
  // The handlers capture this, so the form must stay at one address.
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
}

void TForm2::Button1Click() {
  Close();
  Form1->Close();
}

void TForm2::Button2Click() {
  Form1->Image23.AssignPicture(Image2);
  Close();
}
