// The front end's message boxes as QMessageBox: the function that the
// dialog's program installs with setMessageBoxFunction.
#pragma once

#include <functional>

#include "frontend/message_box.h"

class QWidget;

namespace tavox::gui {

// A box with an OK button, the request's title and text, an error icon when
// asked for, modal until dismissed. `owner` gives the window the box stands
// over (the dialog once it exists; null before). While a job shows the wait
// cursor, the box shows the normal one.
MessageBoxFunction qtMessageBoxFunction(std::function<QWidget*()> owner);

}  // namespace tavox::gui
