#pragma once

#include <memory>

#include "platform/statusitem/StatusItem.h"

class QSystemTrayIcon;

namespace quillet {

// The status item on QSystemTrayIcon: an embedded (XEmbed) tray or a StatusNotifier host over D-Bus,
// whichever Qt finds.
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
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace quillet
