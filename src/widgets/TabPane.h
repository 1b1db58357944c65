#pragma once

#include <QPalette>
#include <QSplitter>
#include <QWidget>

namespace quillet {

// The look every browser tab shares: a white pane whose dividers are one pixel wide and never
// collapse a column away.
inline void styleTabPane(QWidget& pane, QSplitter& splitter) {
  pane.setAutoFillBackground(true);
  QPalette white = pane.palette();
  white.setColor(QPalette::Window, Qt::white);
  pane.setPalette(white);
  splitter.setHandleWidth(1);
  splitter.setChildrenCollapsible(false);
}

}  // namespace quillet
