#pragma once

#include <QStringList>
#include <QWidget>

#include "browser/BrowserTab.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/SearchController.h"

namespace quillet::test {

// A store search that only counts its refreshes.
class CountingSearch : public SearchController {
 public:
  explicit CountingSearch(NotificationCenter& center) : SearchController(center, {{1, "Name", nullptr}}) {}
  int refreshes = 0;

 protected:
  void computeResults() override { ++refreshes; }
};

// Three stand-in tabs that write down when they take the search field and when the Notes editor
// lets go of its note; each tab's search counts its refreshes.
struct BrowserTabsFixture {
  NotificationCenter center;
  CountingSearch notesSearch{center}, tasksSearch{center}, quilletsSearch{center};
  QStringList events;
  QLineEdit* fieldOfNotes = nullptr;

  BrowserTabsFactory factory() {
    return [this](QWidget* parent) {
      const auto tab = [this, parent](const char* name, SearchController& search) {
        BrowserTab t;
        t.view = new QWidget(parent);
        t.view->setObjectName(QLatin1String(name));
        t.searchController = &search;
        t.setSearchField = [this, name](QLineEdit* field) {
          events << QStringLiteral("%1 takes the field").arg(QLatin1String(name));
          if (QLatin1String(name) == QLatin1String("notes")) fieldOfNotes = field;
        };
        return t;
      };
      BrowserTabs tabs{tab("notes", notesSearch), tab("tasks", tasksSearch), tab("quillets", quilletsSearch)};
      tabs.notes.closeEditor = [this] { events << QStringLiteral("notes editor closed"); };
      return tabs;
    };
  }
};

}  // namespace quillet::test
