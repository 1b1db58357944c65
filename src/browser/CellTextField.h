#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPoint>
#include <functional>

namespace quillet {

class DeletableTableView;

// The text field of a browser table's cell. It is a label until it enters editing: a single
// click on its text selects the row as a click beside the text would, a double click renames the
// item in place or opens it (by what the cell says), and a third click does nothing. While it
// edits, it behaves as any line edit; Return or leaving the field ends the editing, unless the
// cell refuses the text.
//
// Only the browser's cells use it: other line edits of the application keep Qt's behaviour.
class CellTextField : public QLineEdit {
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

  // The text's width plus 10 pixels, by the text's own height.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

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
  void endEditing(bool keepFocusOnRefusal);
  void setFontFlag(const std::function<void(QFont&)>& change);
  void forwardToTable(QMouseEvent* event);

  DoubleClick doubleClick_ = DoubleClick::Nothing;
  bool editing_ = false;
  bool ending_ = false;
  std::function<bool(const QString&)> shouldEnd_;
  std::function<void(CellTextField*)> didEnd_;
  // When the last double click happened, so that the press after it counts as a third click.
  QElapsedTimer sinceDoubleClick_;
  QPoint doubleClickPosition_;
};

}  // namespace quillet
