// The message log's list: a QListWidget that keeps the lines in order,
// drops its oldest line on demand, shows its newest, and expands tab
// characters to fixed stops so that the usage banner's two columns line up.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextOption>

#include "frontend/message_log.h"

class QListWidget;

namespace tavox::gui {

// Like a Windows list box, the list refuses a line beyond its capacity; the
// log then drops its oldest lines to make room.
inline constexpr int kLogCapacity = 32767;

class ListLogView : public LogView {
 public:
  explicit ListLogView(QListWidget* list, int capacity = kLogCapacity) : list_(list), capacity_(capacity) {}
  bool addLine(std::string_view text) override;
  void deleteOldest() override;
  bool empty() const override;
  void showNewest() override;

 private:
  QListWidget* list_;
  int capacity_;
};

// How a log line is laid out: one line, tabs at every `tabStop` pixels.
QTextOption logTextOption(qreal tabStop);
// Where the text after the `column`-th tab of `line` begins, in pixels from
// the line's start, as the list draws it.
qreal logColumnStart(const QString& line, int column, const QFont& font, qreal tabStop);

// Draws the items with logTextOption.
class TabbedItemDelegate : public QStyledItemDelegate {
 public:
  TabbedItemDelegate(qreal tabStop, QObject* parent) : QStyledItemDelegate(parent), tabStop_(tabStop) {}
  qreal tabStop() const { return tabStop_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  qreal tabStop_;
};

}  // namespace tavox::gui
