#include "browser/BrowserWindowController.h"

#include <QMenuBar>

#include "browser/BrowserViewController.h"
#include "platform/appkit/WindowKeys.h"
#include "platform/appkit/WindowPlacement.h"
#include "platform/foundation/NotificationCenter.h"

namespace quillet {

BrowserWindowController::BrowserWindowController()
    : BrowserWindowController(&BrowserTabs::standardTabs, NotificationCenter::defaultCenter()) {}

BrowserWindowController::BrowserWindowController(const BrowserTabsFactory& makeTabs, NotificationCenter& center)
    : window_(std::make_unique<QMainWindow>()),
      viewController_(new BrowserViewController(makeTabs, center, window_.get())) {
  window_->setCentralWidget(viewController_);
  windowDidLoad();
}

BrowserWindowController::~BrowserWindowController() = default;

void BrowserWindowController::windowDidLoad() {
  // The window manager draws the title bar here, and the task switcher lists windows by their
  // titles; without one the window would take the program's name, which the note window has.
  window_->setWindowTitle(QStringLiteral("Quillet Browser"));
  window_->resize(kContentSize);
  WindowKeys::closeOnCtrlW(*window_);
}

void BrowserWindowController::setMainMenu(const QList<QMenu*>& menus) {
  for (QMenu* menu : menus) window_->menuBar()->addMenu(menu);
  // The content keeps its size below the menu bar.
  window_->resize(kContentSize.width(), kContentSize.height() + window_->menuBar()->sizeHint().height());
}

void BrowserWindowController::showWindow() { WindowPlacement::bringToFront(*window_); }

void BrowserWindowController::close() { window_->close(); }

}  // namespace quillet
