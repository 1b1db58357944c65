#pragma once

#include <QPoint>
#include <functional>

#include "platform/appkit/TextField.h"
#include "platform/events/ClickCounter.h"

namespace quillet {

class DeletableTableView;

// The text field of a browser table's cell. It is a label until it enters editing: a single
// click on its text selects the row as a click beside the text would, a double click renames the
// item in place or opens it (by what the cell says), and a third click does nothing. While it
// edits, it behaves as any line edit; Return or leaving the field ends the editing, unless the
// cell refuses the text. Escape puts back the text it had before and ends the editing without
// telling the cell: nothing was renamed.
//
// Only the browser's cells use it; it asks for its size as every text field does.
class CellTextField : public TextField {
  Q_OBJECT

 public:
  // What a double click on the text does.
  enum class DoubleClick {
    Nothing,
    EnterEditing,   // rename in place (notes, task lists, tasks)
    DoubleAction,   // the table's double action (applications, documents)
  };

  explicit CellTextField(QWidget* parent = nullptr);

  DoubleClick doubleClickAction() const { return doubleClick_; }
  void setDoubleClickAction(DoubleClick action) { doubleClick_ = action; }

  // Makes the field editable and gives it the keyboard, its text selected.
  void enterEditing();
  bool isEditing() const { return editing_; }

  // Asked when editing is about to end with the field's text; false keeps it editing.
  void setShouldEndEditing(std::function<bool(const QString& text)> ask) { shouldEnd_ = std::move(ask); }
  // Told after editing has ended; the field is a label again by then.
  void setDidEndEditing(std::function<void(CellTextField* field)> tell) { didEnd_ = std::move(tell); }

  void applyBold();
  void removeBold();
  void applyStrikethrough();
  void removeStrikethrough();

  // The table that shows this field's cell, if any.
  DeletableTableView* tableView() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void endEditing(bool keepFocusOnRefusal, bool cancelled = false);
  void setFontFlag(const std::function<void(QFont&)>& change);
  void forwardToTable(QMouseEvent* event);
  void doubleClicked();

  DoubleClick doubleClick_ = DoubleClick::Nothing;
  bool editing_ = false;
  bool ending_ = false;
  std::function<bool(const QString&)> shouldEnd_;
  std::function<void(CellTextField*)> didEnd_;
  ClickCounter counter_;
  int clicks_ = 0;  // of the last press
  QString textBeforeEditing_;
};

}  // namespace quillet
