#pragma once

#include <QColor>
#include <QSplitter>

namespace quillet {

// The browser's split view: thin light dividers that cannot be dragged closer to the left (or top)
// than a fifth of the window's width.
class CustomSplitView : public QSplitter {
  Q_OBJECT

 public:
  explicit CustomSplitView(QWidget* parent = nullptr);
  explicit CustomSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

  static QColor dividerColor();
  // The same for every divider: 0.2 times the width of the window's frame, 100 outside a window.
  double minPossiblePositionOfDividerAtIndex(int index) const;

 protected:
  QSplitterHandle* createHandle() override;

 private:
  void keepDividerFromTheEdge(int position, int index);
};

}  // namespace quillet
