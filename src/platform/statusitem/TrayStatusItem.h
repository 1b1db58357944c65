#pragma once

#include <QRect>
#include <memory>

#include "platform/statusitem/StatusItem.h"

class QSystemTrayIcon;
class QTimer;

namespace quillet {

// The status item on QSystemTrayIcon: an embedded (XEmbed) tray or a StatusNotifier host over D-Bus,
// whichever Qt finds. Nothing tells an embedded icon that its panel moved or re-laid its icons (its
// place inside the embedding socket stays the same), so the place is compared now and then, and at
// once when the screens change.
class TrayStatusItem : public StatusItem {
 public:
  TrayStatusItem();
  ~TrayStatusItem() override;

  bool isAvailable() const override;
  void setImage(const QIcon& image) override;
  QIcon image() const override;
  void setMenu(QMenu* menu) override;
  void popUpMenu(QMenu* menu) override;
  std::optional<QRectF> geometry() const override;

 private:
  static constexpr int kPlaceCheckIntervalMs = 500;
  // Reports a move when the tray's geometry differs from the one last seen.
  void checkPlace();

  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QTimer> placeCheck_;
  QRect lastPlace_;
};

}  // namespace quillet
