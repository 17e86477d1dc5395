// The Windows dialog: template 101 run modally, its commands, its
// settings, its log, and the print job on a worker thread. The spooler of
// each job comes from the caller (winspool in the program, fakes in tests).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "frontend/spooler.h"

namespace tavox::win32 {

// Runs the dialog until Exit, Esc or the close box (and, when a job was
// still being sent then, until that job ends).
// Icon 103 in the sizes the title bar and the task switcher use, as the
// window's own (so that message boxes keep theirs).
void setDialogIcon(HWND dialog);

int runMainDialog(HINSTANCE instance, std::function<std::unique_ptr<Spooler>()> makeSpooler);

}  // namespace tavox::win32
