// The dialog's test program: `gui_tests [CLASS] [Qt Test options]`.
#include <QApplication>

#include "gui_test_support.h"

int main(int argc, char** argv) {
  tavox::guitest::prepareEnvironment();
  QApplication app(argc, argv);
  return tavox::guitest::runRegisteredTests(argc, argv);
}
