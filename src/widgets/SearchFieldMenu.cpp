/*
 * Moves a search's menu between line edits as a button at the front of the field.
 */
#include "widgets/SearchFieldMenu.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

#include "store/SearchController.h"

namespace quillet {

void SearchFieldMenu::install(QLineEdit* field, SearchController* search) {
  // The old action goes before its menu, because its handler holds a bare pointer to it. Both
  // pointers read null if the field was destroyed first.
  if (field_ && action_) field_->removeAction(action_);
  delete action_;
  field_ = field;
  if (!field || !search) {
    menu_.reset();
    return;
  }
  menu_ = search->searchMenu();
  auto* action = new QAction(field->style()->standardIcon(QStyle::SP_FileDialogContentsView), menu_->title(), field);
  QMenu* menu = menu_.get();
  QObject::connect(action, &QAction::triggered, field,
                   [field, menu] { menu->popup(field->mapToGlobal(QPoint(0, field->height()))); });
  field->addAction(action, QLineEdit::LeadingPosition);
  action_ = action;
}

}  // namespace quillet
