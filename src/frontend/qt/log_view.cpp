/*
 * Shows the log in a list widget with a limited number of rows and paints each row with tab stops.
 * addLine refuses a line when the list is full, so the caller deletes the oldest and tries again.
 * logColumnStart and the delegate share logTextOption, so with the same font and tab stop the
 * measured columns agree with the painted ones.
 */
#include "frontend/qt/log_view.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QTextLayout>

namespace tavox::gui {

bool ListLogView::addLine(std::string_view text) {
  if (list_->count() >= capacity_) return false;
  list_->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

void ListLogView::deleteOldest() {
  // takeItem hands the item over to the caller, so it must be deleted here.
  if (list_->count() > 0) delete list_->takeItem(0);
}

bool ListLogView::empty() const { return list_->count() == 0; }

void ListLogView::showNewest() {
  int last = list_->count() - 1;
  if (last < 0) return;
  list_->setCurrentRow(last);
  list_->scrollToItem(list_->item(last));
}

QTextOption logTextOption(qreal tabStop) {
  QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(tabStop);
  return option;
}

// For "a\tb\tc" and column 2 the tabs are found at 1 and 3, so the x of index 4, the "c", is
// returned. A line with too few tabs gives -1.
qreal logColumnStart(const QString& line, int column, const QFont& font, qreal tabStop) {
  int at = 0;
  for (int tabs = 0; tabs < column; ++tabs) {
    at = line.indexOf(QLatin1Char('\t'), at);
    if (at < 0) return -1;
    ++at;
  }
  QTextLayout layout(line, font);
  layout.setTextOption(logTextOption(tabStop));
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  layout.endLayout();
  return textLine.cursorToX(at);
}

void TabbedItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  const QString text = item.text;
  // The style then draws only the background, selection and the like; the text would otherwise
  // appear twice.
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  QRectF textRect = QRectF(item.rect).adjusted(margin, 0, -margin, 0);
  const bool selected = item.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (item.state & QStyle::State_Active) ? QPalette::Active
                                                                           : QPalette::Inactive;
  // The view paints other rows with the same painter, so the clip, font and pen must be undone.
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setClipRect(textRect);
  painter->drawText(textRect, text, logTextOption(tabStop_));
  painter->restore();
}

}  // namespace tavox::gui
