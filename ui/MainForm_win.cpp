/*
 * Builds the main window and ties its events to the installation steps, which share ProgramState.
 * The create event runs the target check, the first showing brings up Form2, and Install writes
 * the entry and then extracts the textures.
 */
#include "ui/MainForm.h"

#include <string>

#include "install/config_access.h"
#include "install/entry_writer.h"
#include "install/extraction_step.h"
#include "install/profile.h"
#include "install/target_check.h"
#include "ui/main_form_texts.h"
#include "ui/welcm.h"

TForm1* Form1 = nullptr;
InstallState ProgramState;

namespace {
namespace texts = main_form_texts;

// A fixed single frame with a title bar and no system menu.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

FormArgs WindowArgs() {
  FormArgs args;
  args.caption = texts::Caption(installer_profile::Livery);
  args.client_width = 371;
  args.client_height = 147;
  args.style = kStyle;
  args.own_icon = true;  // kept as the window's icon; without a system menu the title bar shows none
  return args;
}

std::unique_ptr<TIniFile> OpenConfig(const std::string& name) { return OpenIniFile(name); }
}  // namespace

// The base class has made the window before any member is built, so Handle() is valid here. Panel1
// must stay declared before the controls that use its handle as their parent.
TForm1::TForm1()
    : Form(WindowArgs()),
      Button1(ButtonArgs{.control = ChildAt(Handle(), {288, 112, 75, 25}, texts::Install)}),
      Panel1(ChildAt(Handle(), {8, 8, 353, 97})),
      Gauge1(ChildAt(Panel1.Handle(), {16, 56, 321, 25})),
      Label1(LabelArgs{.control = ChildAt(Panel1.Handle(), {56, 32, 44, 13}, texts::Progress)}),
      Label2(LabelArgs{.control = ChildAt(Panel1.Handle(), {56, 16, 81, 13}, texts::Status), .bold = true}),
      Button2(ButtonArgs{.control = ChildAt(Handle(), {200, 112, 75, 25}, texts::Cancel)}),
      Image23(PictureArgs{.control = ChildAt(Panel1.Handle(), {16, 16, 33, 33})}),
      ZipMaster1(Host),
      Memo1(TextBoxArgs{.control = {.parent = Handle(),
                                    .bounds = {8, 112, 177, 25},
                                    .text = std::string(installer_profile::DescriptionText) + "\r\n",
                                    .visible = false},
                        .multi_line = true,
                        .word_wrap = false}) {
  // Attached once every control exists; the create event waits for a call to DoCreate.
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
}

void TForm1::FormCreate() { TargetCheck(Side, OpenConfig, ProgramState); }

void TForm1::Button1Click() {
  // Runs first, so that the extraction receives ProgramState as the entry writer left it.
  WriteVariationEntry(Side, OpenConfig, ProgramState);
  ExtractTextures(Side, ZipMaster1, ProgramState);
}

void TForm1::Button2Click() { Close(); }

// Form2 must exist by now. This call blocks inside Form::Show until Form2 ends, before the main
// window is placed; if the application was terminated meanwhile, the main window does not appear.
void TForm1::FormShow() { Form2->ShowModal(); }
