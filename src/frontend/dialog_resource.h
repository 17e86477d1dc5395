// The Windows resource script of the dialog's template, made from the
// table in dialog_template.h, so that the Windows dialog and the Qt one
// have the same controls, captions, places and tab order.
#pragma once

#include <string>

#include "frontend/dialog_template.h"

namespace tavox::gui {

// The window class and style of a control in the resource script, as
// resource-compiler words ("BS_DEFPUSHBUTTON | WS_TABSTOP").
struct ResourceControl {
  const char* windowClass;
  std::string style;
};
// `startsGroup`: the control begins a group of the dialog's keyboard
// interface (the first control, the first format).
ResourceControl resourceControl(const ControlSpec& spec, bool startsGroup);

// The whole script: the icon kWindowIconId from "tavox.ico", and DIALOGEX
// kDialogTemplateId with the font, styles and every control the Windows
// dialog has, in UTF-8 (it says so to the resource compiler). It names
// constants of <windows.h>, which the script that includes it includes
// first.
std::string dialogResourceScript();

}  // namespace tavox::gui
