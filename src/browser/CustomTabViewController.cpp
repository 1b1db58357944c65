/*
 * Ignores an index outside 0 to count() - 1, so the current page stays and no signal follows.
 */
#include "browser/CustomTabViewController.h"

namespace quillet {

CustomTabViewController::CustomTabViewController(QWidget* parent) : QStackedWidget(parent) {}

void CustomTabViewController::setSelectedTabViewItemIndex(int index) {
  if (index < 0 || index >= count()) return;
  setCurrentIndex(index);
}

}  // namespace quillet
