// Helpers of the dialog's tests: the test environment (offscreen, private
// runtime and settings places), a registry of the test classes, modal
// windows answered as a user would, a spooler seen through the dialog's
// factory, and readers of what the dialog shows.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/print_job.h"
#include "frontend/qt/main_dialog.h"

class QListWidget;

namespace tavox::guitest {

// ---- Environment and registry -----------------------------------------

// Before the QApplication: QT_QPA_PLATFORM=offscreen unless set, an
// XDG_RUNTIME_DIR of mode 0700 (created when missing), and a temporary
// XDG_CONFIG_HOME so that no test reaches the user's own settings.
void prepareEnvironment();

using TestFactory = std::function<std::unique_ptr<QObject>()>;
struct Registration {
  Registration(const char* name, TestFactory factory);
};
// Runs the registered classes (all, or the one named by the first
// argument); the other arguments go to QTest::qExec.
int runRegisteredTests(int argc, char** argv);

#define TAVOX_REGISTER_GUI_TEST(name, Class) \
  static const ::tavox::guitest::Registration registration_##Class(name, [] { return std::make_unique<Class>(); })

// ---- Settings ---------------------------------------------------------

// A settings place of its own for one test: QSettings' user scope is moved
// into a temporary directory while it lives.
class TemporarySettings {
 public:
  TemporarySettings();
  // The file QSettings(NativeFormat, UserScope, "Orvane", "tavox") uses.
  QString file() const { return dir_.path() + "/Orvane/tavox.conf"; }
  QString fileText() const;
  // Stores values as an earlier run would have.
  void write(const QString& key, const QVariant& value) const;

 private:
  QTemporaryDir dir_;
};

// ---- Modal windows ----------------------------------------------------

// Waits for a modal dialog of type W (a message box, a chooser), makes it
// the active window and hands it to `answer` once; the answer closes it as
// a user would (what it leaves open is rejected).
template <class W>
class WhenModal {
 public:
  explicit WhenModal(std::function<void(W*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
      if (window == nullptr || seen_) return;
      timer_.stop();
      seen_ = true;
      // As a desktop does, the new window gets the keyboard.
      // (QWindow::isActive holds already for a window whose parent has the
      // focus, so wait for the focus itself.)
      window->activateWindow();
      if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }))
        qWarning("the modal window did not become active");
      QPointer<W> open(window);
      answer_(window);
      // An answer cut short by a failed check leaves no window waiting.
      if (open && open->isVisible()) {
        qWarning("the answer left the modal window open; closing it");
        open->reject();
      }
    });
    timer_.start(5);
  }
  bool seen() const { return seen_; }

 private:
  std::function<void(W*)> answer_;
  QTimer timer_;
  bool seen_ = false;
};

// ---- Spoolers ---------------------------------------------------------

// Holds a job in its writes while closed, as a slow printer would, so that
// a test can look at the dialog while the job runs; a cancelled job gets
// through.
class WriteGate {
 public:
  void close();
  void open();
  // A write is waiting at the gate.
  bool holding() const;
  // The writer's side: waits while the gate is closed and `cancel` unset.
  void pass(const std::atomic<bool>* cancel);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool holding_ = false;
};

// Hands every call to a spooler the test owns, its jobs' writes through a
// gate when given.
class WatchedSpooler : public Spooler {
 public:
  WatchedSpooler(Spooler& target, WriteGate* gate) : target_(target), gate_(gate) {}
  KindAnswer queueKind(const std::string& device, const std::atomic<bool>* cancel) override {
    return target_.queueKind(device, cancel);
  }
  Opened open(const std::string& device, const SpoolRequest& request) override {
    Opened opened = target_.open(device, request);
    if (opened.job && gate_ != nullptr) opened.job = std::make_unique<Job>(std::move(opened.job), *gate_, request.cancel);
    return opened;
  }

 private:
  class Job : public SpoolJob {
   public:
    Job(std::unique_ptr<SpoolJob> target, WriteGate& gate, const std::atomic<bool>* cancel)
        : target_(std::move(target)), gate_(gate), cancel_(cancel) {}
    bool write(const char* data, std::size_t size) override {
      gate_.pass(cancel_);
      return target_->write(data, size);
    }
    SpoolerOutcome finish() override { return target_->finish(); }
    void cancel() override { target_->cancel(); }

   private:
    std::unique_ptr<SpoolJob> target_;
    WriteGate& gate_;
    const std::atomic<bool>* cancel_;
  };
  Spooler& target_;
  WriteGate* gate_;
};

// The dialog's services over the test's spooler and printers.
gui::DialogServices servicesFor(Spooler& spooler, std::vector<CupsDestination> destinations = {},
                                std::string server = "localhost:631", WriteGate* gate = nullptr);

// Waits until the dialog's print jobs have ended and their boxes have been
// shown; false when that takes longer than `timeoutMs`.
bool waitForJobs(const gui::MainDialog& dialog, int timeoutMs = 30000);

// ---- Reading the dialog -----------------------------------------------

// A dialog shown and active, as after the program's start, with `printer`
// current and its message boxes (those of its windows too) into `boxes`.
std::unique_ptr<gui::MainDialog> openDialog(gui::DialogServices services, const PrinterDestination& printer,
                                            MessageBoxes* boxes);
QStringList logLines(const gui::MainDialog& dialog);
// The usage banner, one line per message, as the log receives it.
QStringList bannerLines();
QString text(const std::string& s);

}  // namespace tavox::guitest
