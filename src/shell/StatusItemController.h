#pragma once

#include <QRectF>
#include <memory>
#include <optional>

#include "platform/statusitem/StatusItem.h"
#include "shell/NoteStatus.h"

namespace quillet {

class NotificationCenter;
class SettingsMenuController;

// Owns the status item: its image follows whether the current context has a note, a left click asks
// for the note window, a right click drops the settings menu down.
class StatusItemController {
 public:
  struct Notifications {
    static constexpr const char* HasNote = "HasNote";
    static constexpr const char* HasNoNote = "HasNoNote";
    static constexpr const char* StatusItemClicked = "StatusItemClicked";
    static constexpr const char* StatusItemDidMove = "StatusItemDidMove";
  };

  // Builds `menuController` first when none is given (which brings up the theme and preferences
  // managers), then takes the item.
  StatusItemController(std::unique_ptr<SettingsMenuController> menuController, std::unique_ptr<StatusItem> item,
                       NotificationCenter& center);
  ~StatusItemController();
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  // Made on first use with the system tray's item.
  static StatusItemController& shared();

  SettingsMenuController& menuController() const { return *menuController_; }
  StatusItem& statusItem() const { return *statusItem_; }
  NoteStatus noteStatus() const { return noteStatus_; }

  void updateImageForCurrentState();
  void clicked(StatusItem::Click click);
  void statusItemDidMove();
  void handleHasNote();
  void handleHasNoNote();

  // Where the item is on the screen, for hanging the note window under it: the tray's geometry,
  // else the pointer at the last click, else the top-right corner of the primary screen.
  QRectF anchorRect() const;

  // The image shown for a state: the shipped one, else the application's icon.
  static QIcon imageFor(NoteStatus status);

 private:
  std::unique_ptr<SettingsMenuController> menuController_;
  NoteStatus noteStatus_ = NoteStatus::normal;
  std::unique_ptr<StatusItem> statusItem_;
  NotificationCenter& center_;
};

}  // namespace quillet
