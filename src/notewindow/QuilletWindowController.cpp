#include "notewindow/QuilletWindowController.h"

#include <utility>

#include "context/ContextObserver.h"
#include "context/GlobalEventTracker.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/WindowGeometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"
#include "store/QuilletManager.h"

namespace quillet {

QuilletWindowController::QuilletWindowController(QuilletWindow& window)
    : QuilletWindowController(window, Collaborators{}) {}

// The defaults fall back to those of the chosen preferences, which works because preferences_ is
// declared, and so initialised, before defaults_. The fallback lambdas look up their shared
// objects only when called.
QuilletWindowController::QuilletWindowController(QuilletWindow& window, Collaborators c)
    : window_(window),
      preferences_(c.preferences ? *c.preferences : PreferencesManager::shared()),
      center_(c.center ? *c.center : NotificationCenter::defaultCenter()),
      defaults_(c.defaults ? *c.defaults : preferences_.defaults()),
      currentContext_(c.currentContext ? std::move(c.currentContext)
                                       : [] { return ContextObserver::shared().currentContext(); }),
      hasNoteFor_(c.hasNoteFor ? std::move(c.hasNoteFor)
                               : [](const QString& app, const QString& doc) {
                                   return QuilletManager::shared().hasNoteFor(app, doc);
                                 }),
      screens_(c.screens ? std::move(c.screens) : QuilletWindow::desktopScreens) {
  // The note controller first: it must hear "ContextChanged" before the views and this controller.
  if (c.makeNoteController) quilletController_ = c.makeNoteController();
  // The view posts MouseEntered and MouseExited on its own center; sharing this one lets the
  // handlers below hear them. Values the caller set in content are kept.
  if (!c.content.preferences) c.content.preferences = &preferences_;
  if (!c.content.center) c.content.center = &center_;
  contentView_ = new QuilletWindowContentView(this, std::move(c.content));
  window_.setContentView(contentView_);
  if (quilletController_.setNoteView) quilletController_.setNoteView(*contentView_);
  registerForNotifications();
}

// Each observer captures this under the same key, so one removal has to cover them all before the
// object goes.
QuilletWindowController::~QuilletWindowController() { center_.removeObserver(this); }

void QuilletWindowController::registerForNotifications() {
  const auto on = [this](const char* name, void (QuilletWindowController::*handler)()) {
    center_.addObserver(QLatin1String(name), this, [this, handler](const Notification&) { (this->*handler)(); });
  };
  on(PreferencesManager::Notifications::VapelmodeChanged, &QuilletWindowController::handleVapelmode);
  on(GlobalEventTracker::Notifications::GlobalMouseClick, &QuilletWindowController::handleGlobalClick);
  on(PreferencesManager::Notifications::AttachedChanged, &QuilletWindowController::handleAttached);
  on(Notifications::StatusItemClicked, &QuilletWindowController::handleStatusItemClick);
  on(Notifications::StatusItemDidMove, &QuilletWindowController::handleStatusItemDidMove);
  on(Notifications::ShowHideShortcutFired, &QuilletWindowController::handleShowHide);
  on(QuilletWindowContentView::Notifications::MouseEntered, &QuilletWindowController::handleMouseEntered);
  on(QuilletWindowContentView::Notifications::MouseExited, &QuilletWindowController::handleMouseExited);
  on(ContextObserver::Notifications::ContextChanged, &QuilletWindowController::handleContextChanged);
}

void QuilletWindowController::restorePlacement() {
  window_.setAttached(preferences_.attached());
  if (window_.attached()) return;
  if (defaults_.stringForKey(QLatin1String(QuilletWindow::DefaultsKeys::WindowOrigin))) moveToStoredPosition();
  applyVapelAlpha();
}

void QuilletWindowController::showWindow() {
  applyVapelAlpha();
  window_.show();
  window_.raise();
  window_.activateWindow();
  // The user is about to type: the note must be the one of the document in front now. What the
  // look-up finds does not put away the window just asked for.
  const bool wasShowing = std::exchange(showing_, true);
  center_.post(QLatin1String(ContextObserver::kNoteWindowShowing));
  showing_ = wasShowing;
}

// Hiding keeps the window and its content alive, so a later show brings back the same objects.
void QuilletWindowController::close() { window_.hide(); }

void QuilletWindowController::orderFrontRegardless() {
  const bool before = window_.testAttribute(Qt::WA_ShowWithoutActivating);
  window_.setAttribute(Qt::WA_ShowWithoutActivating, true);
  applyVapelAlpha();
  window_.show();
  window_.raise();
  window_.setAttribute(Qt::WA_ShowWithoutActivating, before);
}

// Placement comes first so that a window about to appear does so at its new place; it also runs
// when the window is about to be hidden.
void QuilletWindowController::toggleWindowVisibility() {
  if (window_.attached()) {
    window_.setAttached(true);  // hangs it under the status item where that is now
  } else {
    moveToStoredPosition();
  }
  if (window_.isVisible()) {
    close();
  } else {
    showWindow();
  }
}

void QuilletWindowController::moveToStoredPosition() {
  const auto stored = defaults_.stringForKey(QLatin1String(QuilletWindow::DefaultsKeys::WindowOrigin));
  if (!stored) {
    // The window now reports itself attached even if the preference says otherwise, so the next
    // toggle takes the attached branch.
    window_.setAttached(true);  // nowhere to go yet: under the status item, the preference unchanged
    return;
  }
  const QPointF origin = WindowGeometry::pointFromString(*stored);
  // Only the origin is stored; the size is the window's current one. A stored (50, 80) with a 300
  // by 400 window asks for x 50 to 350 and y 80 to 480.
  const QRectF wanted(origin, window_.frame().size());
  const QRectF reachable = WindowGeometry::keptOnScreens(wanted, screens_());
  if (reachable != wanted) {
    QLOG_INFO("the stored window origin {} lies off the screens; moving the window to {}", *stored,
              WindowGeometry::stringFromPoint(reachable.topLeft()));
  }
  window_.setFrame(reachable, false);
}

void QuilletWindowController::handleVapelmode() {
  if (window_.attached()) return;
  window_.goVapel(preferences_.vapelMode());
}

void QuilletWindowController::handleAttached() {
  window_.setAttached(preferences_.attached());
  applyVapelAlpha();
}

void QuilletWindowController::applyVapelAlpha() {
  if (window_.attached() || !preferences_.vapelMode()) return;
  window_.setWindowOpacity(window_.underMouse() ? 1.0 : window_.vapelModeAlpha());
}

void QuilletWindowController::handleGlobalClick() {
  // With shouldShowIfHasNote on, the context decides visibility, so a click elsewhere leaves the
  // window open.
  if (window_.attached() && !preferences_.shouldShowIfHasNote()) close();
}

void QuilletWindowController::handleStatusItemClick() { toggleWindowVisibility(); }

void QuilletWindowController::handleStatusItemDidMove() {
  if (window_.attached()) window_.positionWindow();
}

void QuilletWindowController::handleShowHide() {
  toggleWindowVisibility();
  // Visibility after the toggle tells which way it went; focus is requested only if the window was
  // just shown.
  if (window_.isVisible()) center_.post(QLatin1String(Notifications::FirstResponderRequest));
}

void QuilletWindowController::handleMouseEntered() {
  if (!preferences_.attached() && preferences_.vapelMode()) window_.setWindowOpacity(1.0);
}

// Leaving restores the 0.3 opacity that entering raised to 1.0; both do nothing while the
// preference says attached.
void QuilletWindowController::handleMouseExited() {
  if (!preferences_.attached() && preferences_.vapelMode()) window_.setWindowOpacity(window_.vapelModeAlpha());
}

void QuilletWindowController::handleContextChanged() {
  const NoteContext context = currentContext_();
  if (!preferences_.shouldShowIfHasNote()) return;
  const bool hasApp = hasNoteFor_(context.appID, context.appID);
  const bool hasDoc = hasNoteFor_(context.appID, context.docID);
  if (hasApp) center_.post(QLatin1String(Notifications::SwitchToAppMode));
  if (hasDoc) center_.post(QLatin1String(Notifications::SwitchToDocMode));
  if (window_.isVisible()) {
    if (!hasApp && !hasDoc && !showing_) close();
  } else if (hasApp || hasDoc) {
    orderFrontRegardless();
  }
}

}  // namespace quillet
