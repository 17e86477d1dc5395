// The dialog's window icon: data/tavox.svg, the icon of the desktop entry.
#pragma once

#include <QIcon>

namespace tavox::gui {

QIcon dialogIcon();

}  // namespace tavox::gui
