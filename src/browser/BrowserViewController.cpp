#include "browser/BrowserViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "browser/CustomTabViewController.h"
#include "platform/appkit/TextField.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/SearchController.h"
#include "widgets/SegmentedControl.h"

namespace quillet {

BrowserViewController::BrowserViewController(QWidget* parent)
    : BrowserViewController(&BrowserTabs::standardTabs, NotificationCenter::defaultCenter(), parent) {}

BrowserViewController::BrowserViewController(const BrowserTabsFactory& makeTabs, NotificationCenter& center,
                                             QWidget* parent)
    : QWidget(parent),
      center_(center),
      segControl_(new SegmentedControl({QStringLiteral("&Notes"), QStringLiteral("&Tasks"), QStringLiteral("&Quillets")},
                                       this)),
      searchField_(new TextField(this)),
      tabController_(new CustomTabViewController(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  searchField_->setPlaceholderText(QStringLiteral("Search"));
  searchField_->setClearButtonEnabled(true);  // the field's cancel button
  // Empty, the field would ask for no more than its empty text: it keeps a line edit's usual width.
  searchField_->setMinimumWidth(searchField_->QLineEdit::sizeHint().width());
  searchField_->setMaximumWidth(220);
  // Typing and the clear button report through textEdited; Return is an action of its own.
  connect(searchField_, &QLineEdit::textEdited, this, &BrowserViewController::searchFieldGotText);
  connect(searchField_, &QLineEdit::returnPressed, this, &BrowserViewController::searchFieldGotText);
  connect(segControl_, &SegmentedControl::segmentClicked, this, &BrowserViewController::segmentSelected);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 6, 8, 6);
  bar->addStretch(1);
  bar->addWidget(segControl_);
  bar->addStretch(1);
  bar->addWidget(searchField_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addWidget(tabController_, 1);

  // The embedding: the three tabs become the pages, in tab order.
  const BrowserTabs tabs = makeTabs ? makeTabs(tabController_) : BrowserTabs{};
  for (const BrowserTab& tab : {tabs.notes, tabs.tasks, tabs.quillets})
    if (tab.view) tabController_->addWidget(tab.view);
  notesController_ = tabs.notes;
  tasksController_ = tabs.tasks;
  quilletsController_ = tabs.quillets;
  // Every selection of a page, also the one a segment click makes, reaches the routing first.
  connect(tabController_, &QStackedWidget::currentChanged, this, &BrowserViewController::routeToTab);
  connectOutlets();
  viewDidLoad();
}

// Brings the pages in line with the control, which also posts SelectedTabChanged once during
// construction. The explicit routing is needed because a page that is already current emits no
// change.
void BrowserViewController::connectOutlets() {
  const int selected = tabController_->selectedTabViewItemIndex();
  segmentSelected();
  if (selected >= 0) routeToTab(selected);
}

// Notes is routed by hand for the same reason: it is usually the current page already.
void BrowserViewController::viewDidLoad() {
  tabController_->setSelectedTabViewItemIndex(NotesTab);
  routeToTab(NotesTab);
}

QWidget* BrowserViewController::currentController() const { return tabController_->selectedViewController(); }

// The result points at a member, not a copy, so callers may compare it with the address of
// notesController_.
const BrowserTab* BrowserViewController::tabOf(const QWidget* view) const {
  if (!view) return nullptr;
  for (const BrowserTab* tab : {&notesController_, &tasksController_, &quilletsController_})
    if (tab->view == view) return tab;
  return nullptr;
}

void BrowserViewController::segmentSelected() {
  const int index = segControl_->selectedSegment();
  tabController_->setSelectedTabViewItemIndex(index);
  center_.post(QLatin1String(Notifications::SelectedTabChanged), index);
}

void BrowserViewController::routeToTab(int index) {
  const BrowserTab* tab = tabOf(tabController_->widget(index));
  if (!tab) return;
  // Each tab puts its own menu button on the shared field; left there, the buttons would pile up.
  if (fieldHolder_ && fieldHolder_ != tab && fieldHolder_->setSearchField) fieldHolder_->setSearchField(nullptr);
  fieldHolder_ = tab;
  if (tab->setSearchField) tab->setSearchField(searchField_);
  // An empty field leaves the tab with the search it had.
  if (!searchField_->text().isEmpty() && tab->searchController) tab->searchController->setSearchText(searchField_->text());
}

// Unlike a tab switch, an empty text is passed on here, so clearing the field clears the search.
// In Notes, Return closes the editor as typing does.
void BrowserViewController::searchFieldGotText() {
  const BrowserTab* tab = tabOf(currentController());
  if (!tab || !tab->searchController) return;
  tab->searchController->setSearchText(searchField_->text());
  if (tab == &notesController_ && tab->closeEditor) tab->closeEditor();
}

}  // namespace quillet
