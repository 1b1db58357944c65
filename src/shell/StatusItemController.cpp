#include "shell/StatusItemController.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "notewindow/WindowGeometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "platform/statusitem/TrayStatusItem.h"
#include "shell/SettingsMenuController.h"

namespace quillet {

StatusItemController::StatusItemController(std::unique_ptr<SettingsMenuController> menuController,
                                           std::unique_ptr<StatusItem> item, NotificationCenter& center)
    : menuController_(menuController ? std::move(menuController) : std::make_unique<SettingsMenuController>()),
      statusItem_(std::move(item)),
      center_(center) {
  statusItem_->setClickHandler([this](StatusItem::Click click) { clicked(click); });
  statusItem_->setMoveHandler([this] { statusItemDidMove(); });
  statusItem_->setMenu(&menuController_->settingsMenu());
  updateImageForCurrentState();
  center_.addObserver(QLatin1String(Notifications::HasNoNote), this, [this](const Notification&) { handleHasNoNote(); });
  center_.addObserver(QLatin1String(Notifications::HasNote), this, [this](const Notification&) { handleHasNote(); });
}

// The observers were registered under `this` and capture it, so they must go before the object
// does.
StatusItemController::~StatusItemController() { center_.removeObserver(this); }

StatusItemController& StatusItemController::shared() {
  return Shared<StatusItemController>::get([] {
    // The menu comes first: it brings up the theme and preferences managers before the item exists.
    auto menu = std::make_unique<SettingsMenuController>();
    return new StatusItemController(std::move(menu), std::make_unique<TrayStatusItem>(),
                                    NotificationCenter::defaultCenter());
  });
}

QIcon StatusItemController::imageFor(NoteStatus status) {
  if (QIcon icon = Resources::iconNamed(QLatin1String(imageNameFor(status))); !icon.isNull()) return icon;
  QLOG_ERROR("the status image \"{}\" is missing; showing the application icon", imageNameFor(status));
  // A QIcon built from a path is not null even when the file is missing, so the file is looked for
  // before the path is used.
  const QString appIcon = Resources::path(QStringLiteral("icons/com.quilletapp.Quillet.svg"));
  if (QFile::exists(appIcon)) return QIcon(appIcon);
  return QIcon::fromTheme(QStringLiteral("accessories-text-editor"));
}

void StatusItemController::updateImageForCurrentState() { statusItem_->setImage(imageFor(noteStatus_)); }

void StatusItemController::clicked(StatusItem::Click click) {
  switch (click) {
    case StatusItem::Click::Right:
      statusItem_->popUpMenu(&menuController_->settingsMenu());
      break;
    case StatusItem::Click::Left:
      center_.post(QLatin1String(Notifications::StatusItemClicked));
      break;
  }
}

void StatusItemController::statusItemDidMove() { center_.post(QLatin1String(Notifications::StatusItemDidMove)); }

void StatusItemController::handleHasNote() {
  // The status is set first because updateImageForCurrentState() reads it.
  noteStatus_ = NoteStatus::hasNotes;
  updateImageForCurrentState();
}

void StatusItemController::handleHasNoNote() {
  noteStatus_ = NoteStatus::normal;
  updateImageForCurrentState();
}

QRectF StatusItemController::anchorRect() const {
  // This rectangle stands in when Qt reports no primary screen, so the anchor can still be worked
  // out.
  QRectF screen(0, 0, 1280, 800);
  if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->availableGeometry();
  return WindowGeometry::statusItemAnchor(statusItem_->geometry(), statusItem_->pointerAtLastClick(), screen);
}

}  // namespace quillet
