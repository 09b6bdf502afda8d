// The main window Form1: the status line, the gauge, Install and Cancel.
#pragma once

#include "archive/zip_master.h"
#include "install/install_state.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/gauge.h"
#include "ui/main_archive_host.h"
#include "ui/main_window_side.h"

class TForm1 : public Form {
 public:
  TForm1();

  // What the core and the archive component reach the window through; made
  // first, the component needs its host.
  MainWindowSide Side{*this};
  MainArchiveHost Host;

  Button Button1;
  Panel Panel1;
  Gauge Gauge1;
  Label Label1;
  Label Label2;
  Button Button2;
  PictureBox Image23;
  TZipMaster ZipMaster1;
  TextBox Memo1;

  void FormCreate();
  void Button1Click();
  void Button2Click();
  void FormShow();
};

extern TForm1* Form1;
// VariationIndex and OverwriteExisting from the target check, TextureDir
// from the entry writer.
extern InstallState ProgramState;
