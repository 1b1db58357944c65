#pragma once

#include <QRect>

class QPainter;
class QWidget;

namespace quillet {

// How a browser row is drawn in place of the platform's row and selection drawing: a white row
// that shows its selection by the text colour of its first cell's text field, or, for task rows,
// by a rounded outline. The table draws every row with its row view before the cells.
class CustomRowView {
 public:
  static constexpr unsigned kSelectionColor = 0x3C75B8;

  bool forTasks() const { return forTasks_; }
  void setForTasks(bool forTasks) { forTasks_ = forTasks; }

  // A browser row never takes the platform's emphasised (focused) look.
  bool isEmphasized() const { return false; }
  void setEmphasized(bool emphasized) { emphasized_ = emphasized; }

  // Draws the row into `bounds`. `firstCell` is the row's cell in column 0, if it has one; its
  // text field (the first CellTextField in it) takes the selection's text colour.
  void drawRect(QPainter* painter, const QRect& bounds, bool selected, QWidget* firstCell) const;

  // The colour of a note's or list's name in a row that is (not) selected.
  static unsigned textColorFor(bool selected);

 private:
  bool forTasks_ = false;
  bool emphasized_ = false;
};

}  // namespace quillet
