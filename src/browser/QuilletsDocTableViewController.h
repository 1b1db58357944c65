#pragma once

#include <optional>
#include <vector>

#include "browser/QuilletsListPane.h"
#include "store/App.h"

namespace quillet {

class DocCell;
struct Notification;

// The document list of the Quillets tab: the document notes of the application selected in the
// application list (during a search, those among its results). It announces the selected note
// ("SelectedDocChanged", the note or nothing), opens a note's document on a double click, deletes
// a document note after the confirmation popover, and empties itself when any search changes.
//
// A document that cannot be opened (its file gone, an id that is no file or web address) is
// refused, and the line under the list says why.
class QuilletsDocTableViewController : public QuilletsListPane {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* SelectApps = "SelectApps";
    static constexpr const char* SelectTextView = "SelectTextView";
  };

  QuilletsDocTableViewController(QuilletManager& manager, NotificationCenter& center, QWidget* parent = nullptr);

  DeletableTableView* docsTableView() const { return tableView(); }
  const std::optional<App>& currentApp() const { return currentApp_; }
  const std::vector<std::shared_ptr<Quillet>>& quillets() const { return quillets_; }
  DocCell* cellAtRow(int row) const;

  void reload();
  void selectFirstDoc();
  void doubleClickedAction();
  void tableViewSelectionDidChange();
  void deleteRow(int row) override;
  void leftArrow() override;
  void rightArrow() override;
  void handleSelectedAppChanged(const Notification& notification);
  void searchResultsChanged();
  void handleDocNoteCreated(const Notification& notification);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showApp(std::optional<App> app);

  std::optional<App> currentApp_;
  std::vector<std::shared_ptr<Quillet>> quillets_;
};

}  // namespace quillet
