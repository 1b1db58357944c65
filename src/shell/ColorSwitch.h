#pragma once

#include <QWidget>

namespace quillet {

// An empty view: it draws what any widget draws, which is nothing of its own.
class ColorSwitch : public QWidget {
 public:
  explicit ColorSwitch(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace quillet
