// The dialog's test program: `gui_tests [CLASS] [Qt Test options]`. The
// translation of the locale is installed as the program installs it.
#include <QApplication>

#include "frontend/qt/translation.h"
#include "gui_test_support.h"

int main(int argc, char** argv) {
  tavox::guitest::prepareEnvironment();
  QApplication app(argc, argv);
  tavox::gui::installTranslation(app);
  return tavox::guitest::runRegisteredTests(argc, argv);
}
