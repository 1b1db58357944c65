#pragma once

#include <QMenu>
#include <vector>

#include "platform/statusitem/StatusItem.h"

namespace quillet {

// For tests: a status item the test clicks, placed where the test says.
class FakeStatusItem : public StatusItem {
 public:
  bool isAvailable() const override { return available; }
  void setImage(const QIcon& image) override {
    image_ = image;
    // Counts calls, not changes: the same icon set twice gives 2.
    ++imageSets;
  }
  QIcon image() const override { return image_; }
  void setMenu(QMenu* menu) override { menu_ = menu; }
  // The menu is only recorded, never shown, so the call returns at once.
  void popUpMenu(QMenu* menu) override { poppedUp.push_back(menu); }
  std::optional<QRectF> geometry() const override { return frame; }

  void click(Click click, std::optional<QPointF> pointer = std::nullopt) { clicked(click, pointer); }
  // The tray has put the item somewhere else.
  void moveTo(const QRectF& place) {
    frame = place;
    moved();
  }
  QMenu* menu() const { return menu_; }

  bool available = true;
  // Empty until a test sets it, and geometry() then has no place to report.
  std::optional<QRectF> frame;
  std::vector<QMenu*> poppedUp;
  int imageSets = 0;

 private:
  QIcon image_;
  QMenu* menu_ = nullptr;
};

}  // namespace quillet
