// The dialog's window icon: a printed sheet, drawn at the sizes desktops ask
// for.
#pragma once

#include <QIcon>

namespace tavox::gui {

QIcon dialogIcon();

}  // namespace tavox::gui
