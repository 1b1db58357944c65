/*
 * Paints a row white, then shows its selection in one of two ways. Task rows get a rounded outline
 * and return early, their text untouched; other rows recolour the text field of their first cell
 * through its palette, and that field paints itself later.
 */
#include "widgets/CustomRowView.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "platform/appkit/Color.h"
#include "widgets/CellTextField.h"

namespace quillet {

unsigned CustomRowView::textColorFor(bool selected) { return selected ? kSelectionColor : 0x000000; }

void CustomRowView::drawRect(QPainter* painter, const QRect& bounds, bool selected, QWidget* firstCell) const {
  if (!painter || !painter->isActive()) return;
  painter->fillRect(bounds, Qt::white);
  if (forTasks_) {
    QColor stroke = Color::withNetHex(kSelectionColor);
    if (!selected) {
      // The desktop's light grey is two thirds white.
      stroke = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3, 0.4f);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(stroke, 1));
    painter->setBrush(Qt::NoBrush);
    // Bounds of 100 by 30 at (0, 0) give an outline from (2, 4) to (99, 26), which leaves room for
    // the pen inside the row.
    const QRectF outline(bounds.x() + 2, bounds.y() + 4, bounds.width() - 3, bounds.height() - 8);
    painter->drawRoundedRect(outline, 3, 3);
    painter->restore();
    return;
  }
  CellTextField* field = firstCell ? firstCell->findChild<CellTextField*>() : nullptr;
  if (!field) return;
  // Only a real change touches the palette, so drawing never asks for more drawing.
  const QColor color = Color::withNetHex(textColorFor(selected));
  if (field->palette().color(QPalette::Text) == color) return;
  // Changing a copy of the field's own palette keeps its other colours, such as the transparent
  // base.
  QPalette palette = field->palette();
  palette.setColor(QPalette::Text, color);
  field->setPalette(palette);
}

}  // namespace quillet
