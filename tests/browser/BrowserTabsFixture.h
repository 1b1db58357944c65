#pragma once

#include <QStringList>
#include <QWidget>

#include "browser/BrowserTab.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/SearchController.h"
#include "widgets/SearchFieldMenu.h"

namespace quillet::test {

// A store search that only counts its refreshes.
class CountingSearch : public SearchController {
 public:
  explicit CountingSearch(NotificationCenter& center) : SearchController(center, {{1, "Name", nullptr}}) {}
  int refreshes = 0;

 protected:
  void computeResults() override { ++refreshes; }
};

// Three stand-in tabs that write down when they take the search field or let go of it and when
// the Notes editor lets go of its note; each tab's search counts its refreshes, and each puts its
// "Search By" menu on the field it holds, as the real tabs do.
struct BrowserTabsFixture {
  NotificationCenter center;
  CountingSearch notesSearch{center}, tasksSearch{center}, quilletsSearch{center};
  SearchFieldMenu notesMenu, tasksMenu, quilletsMenu;
  QStringList events;
  QLineEdit* fieldOfNotes = nullptr;

  BrowserTabsFactory factory() {
    return [this](QWidget* parent) {
      const auto tab = [this, parent](const char* name, SearchController& search, SearchFieldMenu& menu) {
        BrowserTab t;
        t.view = new QWidget(parent);
        t.view->setObjectName(QLatin1String(name));
        t.searchController = &search;
        t.setSearchField = [this, name, &search, &menu](QLineEdit* field) {
          events << QString::fromLatin1(field ? "%1 takes the field" : "%1 lets go of the field").arg(QLatin1String(name));
          if (QLatin1String(name) == QLatin1String("notes")) fieldOfNotes = field;
          menu.install(field, field ? &search : nullptr);
        };
        return t;
      };
      BrowserTabs tabs{tab("notes", notesSearch, notesMenu), tab("tasks", tasksSearch, tasksMenu),
                       tab("quillets", quilletsSearch, quilletsMenu)};
      tabs.notes.closeEditor = [this] { events << QStringLiteral("notes editor closed"); };
      return tabs;
    };
  }
};

}  // namespace quillet::test
