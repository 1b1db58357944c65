#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <memory>

#include "widgets/SearchFieldMenu.h"

namespace quillet {

class CustomTextView;
class NotificationCenter;
class QuilletManager;
class QuilletTextViewController;
class QuilletsAppTableViewController;
class QuilletsDocTableViewController;

// The Quillets tab: the applications that have notes, the document notes of the selected one,
// and the note editor of the note window in browser mode, side by side. The panes meet only
// through notifications; this controller moves the keyboard between them on their request
// ("SelectApps", "SelectDocs", "SelectTextView") and, after every rebuild of the application list
// ("AppsReloaded"), clears the selection and empties the editor, so no row can act on a note
// that changed under it.
class QuilletsViewController : public QSplitter {
  Q_OBJECT

 public:
  static constexpr int kFirstDivider = 150;
  static constexpr int kSecondDivider = 300;

  QuilletsViewController(QuilletManager& manager, NotificationCenter& center, QWidget* parent = nullptr);
  // On the application's note manager and notification center.
  explicit QuilletsViewController(QWidget* parent = nullptr);
  ~QuilletsViewController() override;

  QuilletsAppTableViewController* appsTableViewController() const { return appsTableViewController_; }
  QuilletsDocTableViewController* docsTableViewController() const { return docsTableViewController_; }
  QuilletTextViewController* noteTextViewController() const { return noteTextViewController_.get(); }
  CustomTextView* noteTextView() const { return noteTextView_; }
  QLabel* noteTitleLabel() const { return noteTitleLabel_; }

  QLineEdit* searchField() const { return searchMenu_.field(); }
  // Installs the quillet search's "Search By" menu on the field (and takes it off the field before).
  void setSearchField(QLineEdit* field);
  QMenu* searchMenu() const { return searchMenu_.menu(); }

  void moveDidvdersToDefaultPosition();
  void handleSelectApps();
  void handleSelectDocs();
  void handleSelectTextView();
  void handleAppsReloaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeEditorPane();

  QuilletManager& manager_;
  NotificationCenter& center_;
  std::unique_ptr<QuilletTextViewController> noteTextViewController_;
  QuilletsAppTableViewController* appsTableViewController_;
  QuilletsDocTableViewController* docsTableViewController_;
  CustomTextView* noteTextView_ = nullptr;
  QLabel* noteTitleLabel_ = nullptr;
  SearchFieldMenu searchMenu_;
};

}  // namespace quillet
