#pragma once

#include <QIcon>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class QMenu;

namespace quillet {

// The application's icon in the desktop's tray: an image, a menu for the right button, and the clicks.
// Back-ends: the system tray (TrayStatusItem) and a fake for tests.
class StatusItem {
 public:
  enum class Click { Left, Right };
  using ClickHandler = std::function<void(Click)>;
  using MoveHandler = std::function<void()>;

  virtual ~StatusItem() = default;

  // False when no tray host shows the item (none running, or no display): it is then absent, and
  // nothing is clicked.
  virtual bool isAvailable() const = 0;
  virtual void setImage(const QIcon& image) = 0;
  virtual QIcon image() const = 0;
  // The menu the tray shows on a right click, by itself where the host does.
  virtual void setMenu(QMenu* menu) = 0;
  // Drops `menu` down from the item, unless the host has already shown it as the item's menu.
  virtual void popUpMenu(QMenu* menu) = 0;
  // Where the item is on the screen, when the host tells (an embedded tray does, a D-Bus host does not).
  virtual std::optional<QRectF> geometry() const = 0;
  // The pointer at the last click on the item, if there was one.
  std::optional<QPointF> pointerAtLastClick() const { return pointerAtLastClick_; }

  void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
  // Called when the item's place on the screen has changed (the panel moved or re-laid its icons,
  // the screens changed).
  void setMoveHandler(MoveHandler handler) { moveHandler_ = std::move(handler); }

 protected:
  // Back-ends report a click here, with the pointer where it happened.
  void clicked(Click click, std::optional<QPointF> pointer) {
    if (pointer) pointerAtLastClick_ = pointer;
    if (clickHandler_) clickHandler_(click);
  }
  // Back-ends report a change of `geometry()` here.
  void moved() {
    if (moveHandler_) moveHandler_();
  }

 private:
  ClickHandler clickHandler_;
  MoveHandler moveHandler_;
  std::optional<QPointF> pointerAtLastClick_;
};

}  // namespace quillet
