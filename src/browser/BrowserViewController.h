#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "browser/BrowserTab.h"

namespace quillet {

class CustomTabViewController;
class NotificationCenter;
class SegmentedControl;

// The browser's content: the segmented control over the three tabs and the one search field they
// share. The field always drives the search of the tab in front; each tab's search text lives in
// its store's search controller, so it survives tab switches and the window's closing.
class BrowserViewController : public QWidget {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* SelectedTabChanged = "SelectedTabChanged";
  };
  enum Tab { NotesTab = 0, TasksTab = 1, QuilletsTab = 2 };

  // On the application's tabs and notification center.
  explicit BrowserViewController(QWidget* parent = nullptr);
  BrowserViewController(const BrowserTabsFactory& makeTabs, NotificationCenter& center, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return searchField_; }
  SegmentedControl* segControl() const { return segControl_; }
  CustomTabViewController* tabController() const { return tabController_; }
  const BrowserTab& notesController() const { return notesController_; }
  const BrowserTab& tasksController() const { return tasksController_; }
  const BrowserTab& quilletsController() const { return quilletsController_; }

  // The view of the tab in front; null without one.
  QWidget* currentController() const;

  // The segmented control's action: the tab follows the control, then "SelectedTabChanged".
  void segmentSelected();
  // The search field's action (each keystroke, the clear button, Return).
  void searchFieldGotText();

 private:
  void connectOutlets();
  void viewDidLoad();
  // Hands the field to the tab of page `index` and brings that tab's search up to the field's text.
  // The tab that had the field takes its menu off it first.
  void routeToTab(int index);
  const BrowserTab* tabOf(const QWidget* view) const;

  NotificationCenter& center_;
  SegmentedControl* segControl_;
  QLineEdit* searchField_;
  CustomTabViewController* tabController_;
  BrowserTab notesController_;
  BrowserTab tasksController_;
  BrowserTab quilletsController_;
  // The tab whose menu is on the field; null before the first routing.
  const BrowserTab* fieldHolder_ = nullptr;
};

}  // namespace quillet
