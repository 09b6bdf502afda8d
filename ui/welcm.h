// The welcome window Form2: what the installer does and where it must stand.
#pragma once

#include "toolkit/controls.h"
#include "toolkit/form.h"

class TForm2 : public Form {
 public:
  TForm2();

  PictureBox Image1;
  PictureBox Image2;
  TextBox Memo1;
  Bevel Bevel1;
  Button Button1;
  Button Button2;

  void Button1Click();
  void Button2Click();
};

extern TForm2* Form2;
