// Floor notewindow/: the floating note window and its editor. May include context/, widgets/, store/
// and platform/; the shell hands it the status item's place and the settings menu.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "notewindow/QuilletWindowContentView.h"
#include "store/NoteContext.h"

namespace quillet {

class NotificationCenter;
class PreferencesManager;
class QuilletWindow;
class UserDefaults;

// What the window controller keeps of the note controller: it is made before the content view, so
// that it hears "ContextChanged" before the views do, and is then given the content's note view.
struct NoteControllerParts {
  std::shared_ptr<void> controller;
  std::function<void(QuilletWindowContentView& content)> setNoteView;
};
using NoteControllerFactory = std::function<NoteControllerParts()>;

// Decides when the note window is shown, hidden, placed and made translucent. Everything it does is
// a reaction to a notification: the status item, the show/hide shortcut, a click elsewhere, the
// "Attached" and "Vapelmode" preferences, the mouse over a translucent window, and the context, on
// which it may pop the window up by itself ("ShowIfHasNote").
class QuilletWindowController {
 public:
  struct Notifications {
    static constexpr const char* ShowHideShortcutFired = "ShowHideShortcutFired";
    static constexpr const char* SwitchToDocMode = "SwitchToDocMode";
    static constexpr const char* SwitchToAppMode = "SwitchToAppMode";
    static constexpr const char* FirstResponderRequest = "FirstResponderRequest";
    // Posted by the status item at a left click.
    static constexpr const char* StatusItemClicked = "StatusItemClicked";
    // Posted by the status item when the panel moved it.
    static constexpr const char* StatusItemDidMove = "StatusItemDidMove";
  };

  struct Collaborators {
    PreferencesManager* preferences = nullptr;  // each one left null is the shared instance
    NotificationCenter* center = nullptr;
    UserDefaults* defaults = nullptr;
    std::function<NoteContext()> currentContext;                        // the context observer's
    std::function<bool(const QString&, const QString&)> hasNoteFor;     // the quillet manager's
    NoteControllerFactory makeNoteController;                           // the application's note controller
    QuilletWindowContentView::Collaborators content;                    // for the content view it builds
    std::function<QList<QRectF>()> screens;                             // the desktop's screens
  };

  explicit QuilletWindowController(QuilletWindow& window);
  QuilletWindowController(QuilletWindow& window, Collaborators collaborators);
  ~QuilletWindowController();
  QuilletWindowController(const QuilletWindowController&) = delete;
  QuilletWindowController& operator=(const QuilletWindowController&) = delete;

  QuilletWindow& noteWindow() const { return window_; }
  QuilletWindowContentView& contentView() const { return *contentView_; }
  const std::shared_ptr<void>& quilletController() const { return quilletController_.controller; }

  // The placement of the preference "Attached", applied once at start: a detached window goes
  // back to where it was left (it is created at the screen's origin), in Vapel mode translucent.
  void restorePlacement();
  void registerForNotifications();
  bool shouldShowWindow() const { return true; }
  void toggleWindowVisibility();
  void moveToStoredPosition();
  void handleVapelmode();
  void handleAttached();
  void handleGlobalClick();
  void handleStatusItemClick();
  // The status item is somewhere else now: an attached window hangs under it again.
  void handleStatusItemDidMove();
  void handleShowHide();
  void handleMouseEntered();
  void handleMouseExited();
  void handleContextChanged();
  // A detached window in Vapel mode is translucent unless the pointer is over it; also when it
  // shows or detaches by itself, before the pointer has crossed it.
  void applyVapelAlpha();

  // Shows the window in front and gives it the keyboard.
  void showWindow();
  void close();
  // Shows it in front without taking the keyboard from the application the user works in.
  void orderFrontRegardless();

 private:
  QuilletWindow& window_;
  PreferencesManager& preferences_;
  NotificationCenter& center_;
  UserDefaults& defaults_;
  std::function<NoteContext()> currentContext_;
  std::function<bool(const QString&, const QString&)> hasNoteFor_;
  std::function<QList<QRectF>()> screens_;
  NoteControllerParts quilletController_;
  QuilletWindowContentView* contentView_ = nullptr;
  bool showing_ = false;  // showWindow() waits for the document in front
};

}  // namespace quillet
