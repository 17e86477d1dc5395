/*
 * Sets up the process, runs the registered test classes, and gives them a dialog wired to test
 * doubles. Registrations fill one shared map before main runs; the runner then builds and executes
 * the classes from it one at a time. A test makes its services, opens a dialog on them and reads
 * back the log. A gate shared between the test and a job's writer, guarded by a mutex, can hold
 * that job mid-write.
 */
#include "gui_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "formatter/formatter.h"
#include "base/output.h"

namespace tavox::guitest {

namespace {

// Built on first use, because registrations in other source files run during static
// initialisation, in no fixed order between files. The map also makes classes run in name order.
std::map<std::string, TestFactory>& registry() {
  static std::map<std::string, TestFactory> tests;
  return tests;
}

std::string makeTemporaryDirectory(const char* stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
  // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable buffer; failure
  // yields an empty string.
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;  // mkdtemp makes it 0700
}

}  // namespace

void prepareEnvironment() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') {
    ::setenv("XDG_RUNTIME_DIR", makeTemporaryDirectory("tavox-gui-runtime").c_str(), 1);
  } else {
    // An existing directory is fine here, but mkdir leaves its mode alone, hence the chmod that
    // follows.
    if (::mkdir(runtime, 0700) != 0 && errno != EEXIST) std::perror(runtime);
    ::chmod(runtime, 0700);  // Qt refuses a runtime directory others can read
  }
  ::setenv("XDG_CONFIG_HOME", makeTemporaryDirectory("tavox-gui-config").c_str(), 1);
}

Registration::Registration(const char* name, TestFactory factory) { registry()[name] = std::move(factory); }

int runRegisteredTests(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string only;
  if (args.size() > 1 && registry().count(args[1]) != 0) {
    only = args[1];
    // Qt Test would take the class name for a test function: "gui_tests preview -v1" passes on
    // only "gui_tests -v1".
    args.erase(args.begin() + 1);
  }
  int failed = 0;
  for (const auto& [name, factory] : registry()) {
    if (!only.empty() && name != only) continue;
    std::unique_ptr<QObject> test = factory();
    failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
  }
  return failed;
}

TemporarySettings::TemporarySettings() {
  // Affects only QSettings objects constructed later, so create this before the dialog.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
}

QString TemporarySettings::fileText() const {
  QFile f(file());
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

void TemporarySettings::write(const QString& key, const QVariant& value) const {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("tavox"));
  settings.setValue(key, value);
  settings.sync();
}

void WriteGate::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

void WriteGate::open() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
  }
  changed_.notify_all();
}

bool WriteGate::holding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holding_;
}

void WriteGate::pass(const std::atomic<bool>* cancel) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Setting the cancel flag notifies nobody, so the wait wakes every 10 ms to look at it again.
  // The wait releases the mutex, which lets the test call holding() or open() meanwhile.
  while (closed_ && !(cancel != nullptr && cancel->load())) {
    holding_ = true;
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
  holding_ = false;
}

bool waitForJobs(const gui::MainDialog& dialog, int timeoutMs) {
  return QTest::qWaitFor([&dialog] { return !dialog.printing() && !dialog.boxesPending(); }, timeoutMs);
}

gui::DialogServices servicesFor(Spooler& spooler, std::vector<CupsDestination> destinations, std::string server,
                                WriteGate* gate) {
  gui::DialogServices services;
  // The spooler and gate are captured by reference and pointer, so both must outlive the dialog;
  // the printers and server name are copied.
  services.makeSpooler = [&spooler, gate] { return std::make_unique<WatchedSpooler>(spooler, gate); };
  services.destinations = [destinations] { return destinations; };
  services.serverName = [server] { return server; };
  return services;
}

std::unique_ptr<gui::MainDialog> openDialog(gui::DialogServices services, const PrinterDestination& printer,
                                            MessageBoxes* boxes) {
  services.startPrinter = printer;
  services.boxes = boxes;
  auto dialog = std::make_unique<gui::MainDialog>(std::move(services));
  dialog->show();
  dialog->activateWindow();
  // A timeout is only reported, and the test still gets its dialog.
  if (!QTest::qWaitForWindowActive(dialog.get())) std::fputs("the dialog did not become active\n", stderr);
  return dialog;
}

QStringList logLines(const gui::MainDialog& dialog) {
  QStringList lines;
  auto* list = qobject_cast<QListWidget*>(dialog.control(gui::kLogId));
  for (int i = 0; list != nullptr && i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

QStringList bannerLines() {
  struct Lines : MessageDestination {
    void diagnostic(std::string_view message) override {
      std::string_view line = stripOneLineFeed(message);
      // The view need not end in a null character, so its length is passed along.
      lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    }
    QStringList lines;
  } lines;
  printUsage(lines);
  return lines.lines;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace tavox::guitest
