#include "platform/statusitem/TrayStatusItem.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/log/Logger.h"

namespace quillet {

TrayStatusItem::TrayStatusItem() : tray_(std::make_unique<QSystemTrayIcon>()) {
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // The pointer is read at once: a D-Bus host tells nothing else of where the item is.
                     const QPointF pointer = QCursor::pos();
                     if (reason == QSystemTrayIcon::Trigger) clicked(Click::Left, pointer);
                     if (reason == QSystemTrayIcon::Context) clicked(Click::Right, pointer);
                   });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    QLOG_INFO("no system tray is running: the status item is absent; the note window opens with its shortcut");
  }
}

TrayStatusItem::~TrayStatusItem() = default;

bool TrayStatusItem::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable() && tray_->isVisible(); }

void TrayStatusItem::setImage(const QIcon& image) {
  // Set on every change of the front application: the tray hears of it only when it is new.
  if (image.cacheKey() != tray_->icon().cacheKey() || image.isNull() != tray_->icon().isNull()) tray_->setIcon(image);
  if (!tray_->isVisible()) tray_->show();  // shown with its first image
}

QIcon TrayStatusItem::image() const { return tray_->icon(); }

void TrayStatusItem::setMenu(QMenu* menu) { tray_->setContextMenu(menu); }

void TrayStatusItem::popUpMenu(QMenu* menu) {
  if (!menu || menu == tray_->contextMenu()) return;  // the tray shows its own menu itself
  menu->popup(QCursor::pos());
}

std::optional<QRectF> TrayStatusItem::geometry() const {
  const QRect rect = tray_->geometry();
  if (rect.isEmpty()) return std::nullopt;
  return QRectF(rect);
}

}  // namespace quillet
