#pragma once

#include <QWidget>
#include <functional>

namespace quillet {

class NotificationCenter;
class PopoverArrowView;
class PreferencesManager;
class QuilletWindowController;
class ThemeManager;

// The note inside the content view: a widget, how it repaints in the current theme and how it
// rebuilds its layout. The content view only places it.
struct NoteViewParts {
  QWidget* view = nullptr;
  std::function<void()> applyTheme;
  std::function<void()> updateConstraints;
};
using NoteViewFactory = std::function<NoteViewParts(QWidget* parent)>;

// The note window's content: the arrow strip on top (10 high while the window hangs under the status
// item, 0 and hidden while it is free-standing) and the note below it, filling the rest. Repaints in
// the theme on "ThemeChanged" and, in Vapel mode, reports the mouse entering and leaving.
class QuilletWindowContentView : public QWidget {
  Q_OBJECT
 public:
  struct Notifications {
    static constexpr const char* MouseEntered = "QLNotesWindowMouseEnteredNotification";
    static constexpr const char* MouseExited = "QLNotesWindowMouseExitedNotification";
  };
  struct Collaborators {
    ThemeManager* themeManager = nullptr;  // each one left null is the shared instance
    PreferencesManager* preferences = nullptr;
    NotificationCenter* center = nullptr;
    NoteViewFactory noteViewFactory;  // the note view of the application, unless given
  };

  // Observes "ThemeChanged". The controller may be null.
  explicit QuilletWindowContentView(QuilletWindowController* windowController);
  QuilletWindowContentView(QuilletWindowController* windowController, Collaborators collaborators);
  ~QuilletWindowContentView() override;

  QuilletWindowController* windowController() const { return windowController_; }
  PopoverArrowView* popOverArrowView() const { return popOverArrowView_; }
  QWidget* noteView() const { return noteView_.view; }
  void updateNoteViewConstraints();

  void applyTheme();
  // Places the arrow strip and the note for the window's current placement.
  void updateConstraints();
  // The arrow strip's height for the current window: 0 only in a detached note window.
  double arrowHeight() const;

  // The note view used when none is given.
  static NoteViewParts defaultNoteView(QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // A click goes up to the window only while the window is visible.
  void passUpWhileVisible(QMouseEvent* event);

  QuilletWindowController* windowController_;
  ThemeManager& themeManager_;
  PreferencesManager& preferences_;
  NotificationCenter& center_;
  PopoverArrowView* popOverArrowView_;
  NoteViewParts noteView_;
};

}  // namespace quillet
