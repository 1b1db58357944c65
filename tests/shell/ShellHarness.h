#pragma once

#include <QAction>
#include <QMenu>

#include "context/ContextHarness.h"
#include "notewindow/ThemeManager.h"
#include "platform/fake/FakeStatusItem.h"
#include "platform/fake/FakeWorkspace.h"
#include "shell/SettingsMenuController.h"

namespace quillet::test {

// The context harness plus what the shell's menus and windows stand on: a theme manager, a
// workspace that only records, and settings menus built over them.
struct ShellHarness : ContextHarness {
  ThemeManager themes{preferences, center};
  FakeWorkspace desktop;  // opens and beeps, recorded
  int quits = 0;

  ShellHarness() { themes.setContextProvider([this] { return observer.currentContext(); }); }

  SettingsMenuController::Collaborators menuCollaborators() {
    SettingsMenuController::Collaborators c;
    c.preferences = &preferences;
    c.themeManager = &themes;
    c.center = &center;
    c.workspace = &desktop;
    c.scripts = &scripts;
    c.currentContext = [this] { return observer.currentContext(); };
    c.quit = [this] { ++quits; };
    return c;
  }
  std::unique_ptr<SettingsMenuController> makeMenu() {
    return std::make_unique<SettingsMenuController>(menuCollaborators());
  }
  // Brings an installed application to the front.
  void bringToFront(const QString& id) {
    installApp(id);
    workspace.activate(id);
  }
};

// A menu's item titles top to bottom, "-" for a separator; hidden items are left out when asked.
inline QStringList titles(const QMenu& menu, bool visibleOnly = false) {
  QStringList out;
  for (const QAction* item : menu.actions()) {
    if (visibleOnly && !item->isVisible()) continue;
    out << (item->isSeparator() ? QStringLiteral("-") : item->text());
  }
  return out;
}

}  // namespace quillet::test
