/*
 * Draws one-pixel, half-transparent dividers and pushes a divider back when it is moved too near
 * the start. Each splitterMoved signal leads to a check against a minimum taken from the enclosing
 * window's current width, so the limit follows the window's size.
 */
#include "widgets/CustomSplitView.h"

#include <QPainter>
#include <QSplitterHandle>

namespace quillet {

namespace {

class DividerHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), CustomSplitView::dividerColor());
  }
};

}  // namespace

CustomSplitView::CustomSplitView(QWidget* parent) : CustomSplitView(Qt::Horizontal, parent) {}

CustomSplitView::CustomSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setHandleWidth(1);
  connect(this, &QSplitter::splitterMoved, this, &CustomSplitView::keepDividerFromTheEdge);
}

QColor CustomSplitView::dividerColor() {
  QColor grey(Qt::lightGray);
  grey.setAlphaF(0.5);
  return grey;
}

double CustomSplitView::minPossiblePositionOfDividerAtIndex(int) const {
  // A widget that is its own window is in no window of another.
  const QWidget* top = window();
  if (!top || top == this) return 100;
  // A window 1000 pixels wide gives a minimum of 200.
  return 0.2 * top->frameGeometry().width();
}

QSplitterHandle* CustomSplitView::createHandle() { return new DividerHandle(orientation(), this); }

void CustomSplitView::keepDividerFromTheEdge(int position, int index) {
  // The signal counts handles from the hidden one before the first widget, so handle 1 is divider
  // 0.
  const int least = int(minPossiblePositionOfDividerAtIndex(index - 1));
  // moveSplitter() emits splitterMoved again; the strict comparison lets a divider already at the
  // minimum rest.
  if (position < least) moveSplitter(least, index);
}

}  // namespace quillet
