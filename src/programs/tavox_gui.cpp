// tavox-gui: the dialog that prints text files through CUPS.
//
//   tavox-gui                    runs the dialog
//   tavox-gui --screenshot PATH  saves a picture of the dialog as it
//                                starts (PNG, drawn off screen unless
//                                QT_QPA_PLATFORM says otherwise) and exits
//   tavox-gui --help, --version  answered before the toolkit starts, so
//                                that they work without a display
//
// The current printer starts as the CUPS default destination.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli.h"
#include "frontend/texts.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/main_dialog.h"
#include "frontend/qt/quit_on_signal.h"
#include "frontend/qt/translation.h"
#include "frontend/spool/cups_spooler.h"

namespace {

constexpr const char* kUsage = "usage: tavox-gui [--screenshot PATH] [--help] [--version]\n";

struct Invocation {
  bool valid = true;
  const char* screenshot = nullptr;
};

Invocation parse(int argc, char** argv) {
  Invocation result;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      result.screenshot = argv[++i];
    } else {
      result.valid = false;
    }
  }
  return result;
}

int saveScreenshot(tavox::gui::MainDialog& dialog, const char* path) {
  dialog.show();
  QApplication::processEvents();
  if (!dialog.grab().save(QFile::decodeName(path), "PNG")) {
    std::fprintf(stderr, "tavox-gui: cannot write the screenshot %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(
          argc, argv, {"tavox-gui", tavox::texts::productVersion, tavox::cli::tavoxGuiHelp}, {"--screenshot"}))
    return *status;
  // A screenshot needs no screen: unless told otherwise, draw it off screen,
  // the same on every desktop and on none.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...)
  QApplication::setApplicationName(QStringLiteral("tavox"));
  QApplication::setOrganizationName(QStringLiteral("Orvane"));
  tavox::gui::installTranslation(app);
  Invocation invocation = parse(argc, argv);
  if (!invocation.valid) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  tavox::gui::quitOnTerminationSignals(&app);
  int status = 0;
  {
    tavox::gui::MainDialog dialog;
    status = invocation.screenshot != nullptr ? saveScreenshot(dialog, invocation.screenshot) : (dialog.exec(), 0);
  }
  if (int signal = tavox::gui::terminationSignal()) return 128 + signal;
  return status;
}
