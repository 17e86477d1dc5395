/*
 * Builds the text of a Windows resource script from the dialog's control table. The script
 * function writes the icon, size, style, caption and font lines, then walks the table once,
 * getting the window class and style of a control from resourceControl and emitting one CONTROL
 * line for it. Lines come out in table order, so moving a table entry also moves its control in
 * the tab order. Nothing is kept between calls.
 */
#include "frontend/dialog_resource.h"

#include <string_view>

#include "frontend/texts.h"

namespace tavox::gui {

namespace {

// A string of the script: quotes doubled, backslashes escaped, in UTF-8.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "\"";
}

}  // namespace

ResourceControl resourceControl(const ControlSpec& spec, bool startsGroup) {
  // Four kinds are windows of class Button and set only the style; the others replace class and
  // style together. The style starts empty, so a new kind needs its own case, or the script would
  // get a style list ending in a bare "|".
  ResourceControl control{"Button", ""};
  switch (spec.kind) {
    case ControlKind::defaultButton: control.style = "BS_DEFPUSHBUTTON | WS_TABSTOP"; break;
    case ControlKind::button: control.style = "BS_PUSHBUTTON | WS_TABSTOP"; break;
    case ControlKind::radio: control.style = "BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP"; break;
    case ControlKind::groupBox: control.style = "BS_GROUPBOX"; break;
    case ControlKind::edit: control = {"Edit", "ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"}; break;
    case ControlKind::blackFrame: control = {"Static", "SS_BLACKFRAME"}; break;
    case ControlKind::label: control = {"Static", "SS_LEFT"}; break;
    case ControlKind::listBox:
      control = {"ListBox",
                 "LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP"};
      break;
  }
  if (startsGroup) control.style += " | WS_GROUP";
  control.style = "WS_CHILD | WS_VISIBLE | " + control.style;
  return control;
}

std::string dialogResourceScript() {
  std::string script =
      "// The dialog's template, generated from its table (src/frontend/dialog_template.cpp) by\n"
      "// tavox-dialog-rc: change the table, not this file.\n"
      "#pragma code_page(65001)\n\n";
  script += std::to_string(kWindowIconId) + " ICON \"tavox.ico\"\n\n";
  script += std::to_string(kDialogTemplateId) + " DIALOGEX 0, 0, " + std::to_string(kDialogWidth) + ", " +
            std::to_string(kDialogHeight) + "\n";
  script += "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX\n";
  script += std::string("CAPTION ") + quoted(texts::productName) + "\n";
  // Windows without the Japanese face takes another of its character set,
  // Shift-JIS (128, SHIFTJIS_CHARSET, which the resource compiler does not
  // know by name).
  script += "FONT 9, \"ＭＳ Ｐゴシック\", 0, 0, 128\n";
  script += "BEGIN\n";
  bool first = true, radioSeen = false;
  for (const ControlSpec& spec : dialogControls) {
    // The skip comes before the group flags are touched, so a control left out here can't use up
    // the group start meant for the first one written.
    if (!isOnWindows(spec)) continue;
    // With the present table only 1000 and 1010 start a group. Format 1019 stands after several
    // labels but still belongs to the group of 1010, since no WS_GROUP comes between them; that is
    // what keeps all the formats exclusive of each other.
    const bool firstRadio = spec.kind == ControlKind::radio && !radioSeen;
    radioSeen = radioSeen || spec.kind == ControlKind::radio;
    const ResourceControl control = resourceControl(spec, first || firstRadio);
    first = false;
    script += "  CONTROL " + quoted(spec.caption) + ", " + std::to_string(spec.id) + ", " +
              quoted(control.windowClass) + ", " + control.style + ", " + std::to_string(spec.x) + ", " +
              std::to_string(spec.y) + ", " + std::to_string(spec.width) + ", " + std::to_string(spec.height) +
              "  // " + spec.name + "\n";
  }
  script += "END\n";
  return script;
}

}  // namespace tavox::gui
