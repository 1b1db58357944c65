#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "shell/GeneralPreferencesViewController.h"
#include "widgets/ShellWindowController.h"

class QAction;
class QToolBar;

namespace quillet {

// The preferences window: a toolbar with its one item, General, over that item's pane. Made once;
// closing only hides it, and showing it again brings it to the front.
class PreferencesWindowController : public ShellWindowController {
 public:
  static constexpr const char* kGeneralIdentifier = "QLToolbarItemPreferencesGeneralIdentifier";

  // The pane works on these; none given: the application's.
  explicit PreferencesWindowController(GeneralPreferencesViewController::Collaborators collaborators = {});
  ~PreferencesWindowController() override;
  PreferencesWindowController(const PreferencesWindowController&) = delete;
  PreferencesWindowController& operator=(const PreferencesWindowController&) = delete;

  QMainWindow* window() const { return window_.get(); }
  QToolBar* panelSelectToolbar() const { return panelSelectToolbar_; }
  QAction* generalToolBarItem() const { return generalToolBarItem_; }
  GeneralPreferencesViewController* generalPreferencesViewController() const { return generalPreferencesViewController_; }

  void showWindow() override;
  void showGeneralSettings();
  QStringList toolbarSelectableItemIdentifiers() const;

 private:
  void windowDidLoad();

  GeneralPreferencesViewController::Collaborators collaborators_;
  std::unique_ptr<QMainWindow> window_;
  QToolBar* panelSelectToolbar_ = nullptr;
  QAction* generalToolBarItem_ = nullptr;
  QPointer<GeneralPreferencesViewController> generalPreferencesViewController_;
};

}  // namespace quillet
