/*
 * Holds the dialog's layout as constant data, with a lookup by id and a test for the controls
 * Windows gets. Consumers walk the array from front to back, so the position of an entry matters
 * as much as its coordinates. The ids tie an entry to the constants in the header, and must change
 * together with them.
 */
#include "frontend/dialog_template.h"

namespace tavox::gui {

using K = ControlKind;

// The size is fixed by kControlCount: an extra entry does not compile, while a missing one leaves
// a zeroed entry at the end with a null caption. Formats 1014 and 1016 share a caption, so only id
// and name tell them apart.
const ControlSpec dialogControls[kControlCount] = {
    {1000, K::defaultButton, "&Print", 190, 10, 50, 14, "print"},
    {1001, K::button, "&Exit", 190, 35, 50, 14, "exit"},
    {1009, K::groupBox, "File Name", 5, 10, 145, 50, "fileNameGroup"},
    {kNoId, K::groupBox, "Printer / Device", 5, 65, 145, 55, "printerGroup"},
    {1002, K::button, "Select &File", 50, 40, 50, 14, "selectFile"},
    {1020, K::button, "Pre&view", 102, 40, 44, 14, "preview"},
    {1003, K::button, "&Select", 50, 100, 50, 14, "selectPrinter"},
    {1004, K::edit, "", 15, 19, 125, 14, "fileName"},
    {kNoId, K::blackFrame, "", 165, 5, 1, 50, "rule"},
    {1005, K::listBox, "", 4, 185, 260, 168, "log"},
    {1006, K::label, "", 15, 80, 125, 20, "printerLabel"},
    {kNoId, K::groupBox, "&Option", 5, 125, 145, 55, "optionGroup"},
    {1007, K::edit, "", 10, 140, 130, 14, "option"},
    {1008, K::button, "&Usage", 50, 160, 50, 14, "usage"},
    {1010, K::radio, "80x70", 170, 85, 40, 10, "format1010"},
    {1011, K::radio, "100x90", 170, 100, 40, 10, "format1011"},
    {1012, K::radio, "120x100", 170, 115, 40, 10, "format1012"},
    {1013, K::radio, "80x130x2", 170, 130, 40, 10, "format1013"},
    {1014, K::radio, "80x70x2", 215, 85, 40, 10, "format1014"},
    {1015, K::radio, "180x70", 215, 100, 40, 10, "format1015"},
    {1016, K::radio, "80x70x2", 215, 115, 40, 10, "format1016"},
    {kNoId, K::groupBox, " For&mat (桁x行x頁) ", 165, 60, 100, 120, "formatGroup"},
    {kNoId, K::label, "(左右別ページ)", 215, 125, 45, 8, "leftRightLabel"},
    {kNoId, K::label, "縦", 185, 75, 8, 8, "portraitLabel"},
    {kNoId, K::label, "横", 230, 75, 8, 8, "landscapeLabel"},
    {1019, K::radio, "PostScript File", 170, 160, 85, 10, "format1019"},
    {kNoId, K::label, "直接印刷", 195, 150, 28, 8, "directLabel"},
};

const ControlSpec* findControl(int id) {
  // Several entries carry kNoId, and a search for it would return the first of them, the printer
  // group.
  if (id == kNoId) return nullptr;
  for (const ControlSpec& spec : dialogControls)
    if (spec.id == id) return &spec;
  // Reached for ids without an entry, such as 1017 and 1018, which lie between kFirstRadioId and
  // kLastRadioId; callers going through that range must expect null.
  return nullptr;
}

bool isOnWindows(const ControlSpec& spec) { return spec.id != kPreviewId; }

}  // namespace tavox::gui
