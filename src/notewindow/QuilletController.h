#pragma once

#include <QPointer>
#include <memory>

#include "notewindow/ButtonBarViewDelegate.h"
#include "notewindow/NoteSettingsMenu.h"
#include "notewindow/QuilletTextViewController.h"
#include "notewindow/QuilletWindowController.h"
#include "notewindow/TitleView.h"

namespace quillet {

class NotificationCenter;
class QuilletView;
struct Notification;

// Decides which note the floating window shows: on every context change it applies the
// application's preferred mode, loads the note of that mode and says whether there is one; it
// creates the note when the user types into an empty editor and deletes it when the user empties
// it; and it turns the formatting bar's clicks into commands of the editor's text processor.
//
// It registers before the note view exists, so on "ContextChanged" it runs before the title strip
// and before the note window controller, which has the last word on the mode.
class QuilletController : public ButtonBarViewDelegate {
 public:
  // Whether the current context has a note, posted at every note loaded; the status item's image
  // follows them.
  struct Notifications {
    static constexpr const char* HasNote = "HasNote";
    static constexpr const char* HasNoNote = "HasNoNote";
  };

  // `settingsMenuController` is the note window's own settings menu, built by the shell; without
  // one the settings button drops nothing down.
  explicit QuilletController(NotificationCenter& center,
                             std::unique_ptr<NoteSettingsMenu> settingsMenuController = nullptr);
  ~QuilletController() override;
  QuilletController(const QuilletController&) = delete;
  QuilletController& operator=(const QuilletController&) = delete;

  // The note window's note controller as its window controller keeps it: made before the window's
  // content, then given the content's note view.
  static NoteControllerParts makeForNoteWindow(NotificationCenter& center,
                                               std::unique_ptr<NoteSettingsMenu> settingsMenuController = nullptr);

  QuilletTextViewController& textViewController() { return *textViewController_; }

  // Pops its menu up at the bar's settings button.
  NoteSettingsMenu& settingsMenuController() { return *settingsMenuController_; }

  QuilletView* noteView() const { return noteView_; }
  // Wires the view's parts: the bar's clicks come here, the editor takes the text view and the
  // format buttons, and stays hidden until a context with an application arrives.
  void setNoteView(QuilletView* view);

  void handleContextChanged();
  void handleAppMode();
  void handleDocMode();
  void switchToAppMode();
  void switchToDocMode();
  void handleShouldCreateQuillet(const Notification& notification);
  void handleShouldDeleteQuillet(const Notification& notification);
  void handleFirstResponderRequest();
  void setPrefferedMode();
  void postNoteStatusNotification();

  void boldButtonClicked() override;
  void italicButtonClicked() override;
  void bulletedListButtonClicked() override;
  void numberedListButtonClicked() override;
  void todoListButtonClicked() override;
  void settingsButtonClicked() override;

 private:
  // Makes `note` (none: the pair has none) the editor's note and says whether there is one.
  void showNote(const std::shared_ptr<Quillet>& note, const QString& appID, const QString& docID);
  // Sets the strip's mode and, when that is the mode it had, loads the note of that mode.
  void enterMode(NoteMode mode);

  NotificationCenter& center_;
  std::unique_ptr<QuilletTextViewController> textViewController_;
  std::unique_ptr<NoteSettingsMenu> settingsMenuController_;
  QPointer<QuilletView> noteView_;
};

}  // namespace quillet
