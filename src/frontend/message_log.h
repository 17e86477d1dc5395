// The message log: every diagnostic of the front end and of the
// formatter, as lines of one list.
//
// The front end's own messages enter through logMessage (formatted, cut at
// 128 characters, at most 1000 kept); the formatter's through logLine (no
// cut, no count). Before a list is bound, each message is shown in a message
// box titled with the caption, through the boxes the log was made with.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "base/output.h"
#include "frontend/message_box.h"

namespace tavox {

// The list that shows the log: the dialog's list widget, standard output for
// tavox-print, a string list in tests. It keeps lines in order, can drop its
// oldest line and shows its newest.
class LogView {
 public:
  virtual ~LogView() = default;
  // Adds a last line; false when the list refuses it.
  virtual bool addLine(std::string_view text) = 0;
  // Removes the first (oldest) line; nothing when the list is empty.
  virtual void deleteOldest() = 0;
  virtual bool empty() const = 0;
  // Selects the last line and scrolls it into view.
  virtual void showNewest() {}
};

// A LogView over a list of strings, with an optional limit of lines after
// which it refuses more (to stand for a list that is full).
class StringLogView : public LogView {
 public:
  explicit StringLogView(std::size_t refuseBeyond = static_cast<std::size_t>(-1)) : limit_(refuseBeyond) {}
  bool addLine(std::string_view text) override;
  void deleteOldest() override;
  bool empty() const override { return lines.empty(); }
  void showNewest() override { ++shown; }
  std::deque<std::string> lines;
  int shown = 0;

 private:
  std::size_t limit_;
};

// A LogView that writes each line to a descriptor as it comes (the print
// commands' standard output): what is written stays written.
class DescriptorLogView : public LogView {
 public:
  explicit DescriptorLogView(int fd) : fd_(fd) {}
  bool addLine(std::string_view text) override;
  void deleteOldest() override {}
  bool empty() const override { return !lines_; }

 private:
  int fd_;
  bool lines_ = false;
};

class MessageLog {
 public:
  static constexpr int kMaxLoggedLines = 1000;
  static constexpr std::size_t kCut = 128;
  static constexpr std::size_t kBufferBytes = 12800;

  // `unbound` shows the messages while no list is bound; it outlives the log.
  explicit MessageLog(MessageBoxes& unbound) : unbound_(unbound) {}

  // Binds the list (none: messages go to message boxes again).
  void bind(LogView* view) { view_ = view; }
  LogView* view() const { return view_; }
  // Formats with printf rules and adds one counted, cut line.
  void message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void messageText(std::string_view text);
  // Adds one line with neither cap, count nor cut.
  void line(std::string_view text);
  int loggedLines() const { return loggedLines_; }
  void reset() { loggedLines_ = 0; }

 private:
  void add(std::string_view text);
  MessageBoxes& unbound_;
  LogView* view_ = nullptr;
  int loggedLines_ = 0;
};

// The cut of logMessage: a text of 128 characters or more keeps its first
// 128 and gets "..." (a UTF-8 character is never split: the cut moves back to
// its first byte).
std::string cutLogText(std::string_view text);

// The formatter's diagnostic stream bound to the log: each message, one
// trailing line feed removed, becomes one logLine.
class LogMessageDestination : public MessageDestination {
 public:
  explicit LogMessageDestination(MessageLog& log) : log_(log) {}
  void diagnostic(std::string_view text) override { log_.line(stripOneLineFeed(text)); }

 private:
  MessageLog& log_;
};

}  // namespace tavox
