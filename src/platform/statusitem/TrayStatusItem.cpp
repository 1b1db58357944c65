#include "platform/statusitem/TrayStatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/log/Logger.h"

namespace quillet {

TrayStatusItem::TrayStatusItem()
    : tray_(std::make_unique<QSystemTrayIcon>()), placeCheck_(std::make_unique<QTimer>()) {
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
  placeCheck_->setInterval(kPlaceCheckIntervalMs);
  QObject::connect(placeCheck_.get(), &QTimer::timeout, tray_.get(), [this] { checkPlace(); });
  const auto watchScreen = [this](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, tray_.get(), [this] { checkPlace(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, tray_.get(), [this] { checkPlace(); });
  };
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, tray_.get(), [this, watchScreen](QScreen* screen) {
      watchScreen(screen);
      checkPlace();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, tray_.get(), [this] { checkPlace(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, tray_.get(), [this] { checkPlace(); });
  }
}

TrayStatusItem::~TrayStatusItem() = default;

bool TrayStatusItem::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable() && tray_->isVisible(); }

void TrayStatusItem::setImage(const QIcon& image) {
  // Set on every change of the front application: the tray hears of it only when it is new.
  if (image.cacheKey() != tray_->icon().cacheKey() || image.isNull() != tray_->icon().isNull()) tray_->setIcon(image);
  if (!tray_->isVisible()) {
    tray_->show();  // shown with its first image
    placeCheck_->start();
  }
}

QIcon TrayStatusItem::image() const { return tray_->icon(); }

void TrayStatusItem::setMenu(QMenu* menu) { tray_->setContextMenu(menu); }

void TrayStatusItem::popUpMenu(QMenu* menu) {
  if (!menu || menu == tray_->contextMenu()) return;  // the tray shows its own menu itself
  menu->popup(QCursor::pos());
}

void TrayStatusItem::checkPlace() {
  if (!tray_->isVisible()) return;
  const QRect place = tray_->geometry();
  if (place.isEmpty() || place == lastPlace_) return;  // a D-Bus host never tells; an icon being re-docked has none
  lastPlace_ = place;
  QLOG_DEBUG("the status item is at {},{} {}x{}", place.x(), place.y(), place.width(), place.height());
  moved();
}

std::optional<QRectF> TrayStatusItem::geometry() const {
  const QRect rect = tray_->geometry();
  if (rect.isEmpty()) return std::nullopt;
  return QRectF(rect);
}

}  // namespace quillet
