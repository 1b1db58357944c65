// The browser's tabs in a window of their own, until the browser window holds them: a search
// field over a tab widget. Built with the tests and used by the desktop test; never installed.
//
//   quillet_browser_harness [--first-start]
//
// --first-start creates the welcome note as the application's first start does.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "browser/NotesTextViewController.h"
#include "browser/NotesViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  using namespace quillet;

  if (QApplication::arguments().contains(QStringLiteral("--first-start")) &&
      !UserDefaults::standard().boolForKey(QLatin1String(NoteManager::DefaultsKeys::hasCreatedWelcomeNote)))
    NoteManager::shared().createWelcomeNote();

  QWidget window;
  window.setWindowTitle(QStringLiteral("Quillet Browser Harness"));
  auto* search = new QLineEdit(&window);
  search->setObjectName(QStringLiteral("searchField"));
  search->setPlaceholderText(QStringLiteral("Search"));
  search->setClearButtonEnabled(true);
  auto* tabs = new QTabWidget(&window);
  auto* notes = new NotesViewController(tabs);
  tabs->addTab(notes, notes->windowTitle());
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(search);
  layout->addWidget(tabs, 1);

  // The field drives the search of the tab in front; the Notes editor then shows no note.
  const auto route = [=] {
    if (tabs->currentWidget() == notes) notes->setSearchField(search);
  };
  QObject::connect(tabs, &QTabWidget::currentChanged, route);
  route();
  QObject::connect(search, &QLineEdit::textChanged, [=](const QString& text) {
    if (tabs->currentWidget() != notes) return;
    notes->noteManager().searchController().setSearchText(text);
    notes->notesTextViewController()->setCurrentNote(nullptr);
  });

  window.resize(720, 425);
  window.show();
  return app.exec();
}
