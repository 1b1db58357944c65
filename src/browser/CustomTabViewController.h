#pragma once

#include <QStackedWidget>

namespace quillet {

// The pages of the browser's tabs, one shown at a time; the segmented control above chooses.
class CustomTabViewController : public QStackedWidget {
  Q_OBJECT

 public:
  explicit CustomTabViewController(QWidget* parent = nullptr);

  // -1 while there is no page.
  int selectedTabViewItemIndex() const { return currentIndex(); }
  // Selects a page; the new selection is reported through currentChanged before this returns.
  // An index without a page changes nothing.
  void setSelectedTabViewItemIndex(int index);
  QWidget* selectedViewController() const { return currentWidget(); }
};

}  // namespace quillet
