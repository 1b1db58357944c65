// Floor browser/: the browser window and its notes, Quillets and tasks tabs. Includes every floor
// below it (notewindow/, scriptbrowser/, widgets/, context/, store/, platform/), never shell/.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <memory>

#include "browser/BrowserTab.h"

class QMenu;

namespace quillet {

class BrowserViewController;
class NotificationCenter;

// The browser window: made once, closed and shown again, never destroyed before the process ends.
// It carries the application's main menu.
class BrowserWindowController {
 public:
  static constexpr QSize kContentSize{720, 425};

  // On the application's tabs and notification center.
  BrowserWindowController();
  BrowserWindowController(const BrowserTabsFactory& makeTabs, NotificationCenter& center);
  ~BrowserWindowController();
  BrowserWindowController(const BrowserWindowController&) = delete;
  BrowserWindowController& operator=(const BrowserWindowController&) = delete;

  QMainWindow* window() const { return window_.get(); }
  BrowserViewController& browserViewController() const { return *viewController_; }

  // Puts the menus into the window's menu bar; they stay their owner's.
  void setMainMenu(const QList<QMenu*>& menus);

  // Shows the window in front with the keyboard.
  void showWindow();
  void close();

 private:
  void windowDidLoad();

  std::unique_ptr<QMainWindow> window_;
  BrowserViewController* viewController_;
};

}  // namespace quillet
