/*
 * Paints the upward triangle from a handful of stored values: two optional colours, the flag that
 * picks one of them, and an optional x for the tip. The setters store a value and ask Qt for a
 * repaint, and paintEvent reads the values when that repaint comes. Whether a triangle is drawn at
 * all is asked of the enclosing window at paint time.
 */
#include "notewindow/PopoverArrowView.h"

#include <QPainter>
#include <QPainterPath>

#include "notewindow/QuilletWindow.h"
#include "notewindow/ThemeManager.h"
#include "notewindow/WindowGeometry.h"

namespace quillet {

PopoverArrowView::PopoverArrowView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void PopoverArrowView::setShouldUseAlternateColor(bool value) {
  shouldUseAlternateColor_ = value;
  update();
}

void PopoverArrowView::setColor(const std::optional<QColor>& color) {
  color_ = color;
  update();
}

void PopoverArrowView::setAlternateColor(const std::optional<QColor>& color) {
  alternateColor_ = color;
  update();
}

void PopoverArrowView::applyTheme() { setColor(ThemeManager::shared().currentTheme().gradientStartColor); }

bool PopoverArrowView::drawsTriangle() const {
  // The cast gives null when the strip sits in another kind of window, which then counts as not
  // attached.
  const auto* noteWindow = qobject_cast<const QuilletWindow*>(window());
  return noteWindow && noteWindow->attached();
}

void PopoverArrowView::setTipX(const std::optional<double>& x) {
  // Two empty optionals compare equal too, so a tip that stays in the middle causes no repaint.
  if (x == tipX_) return;
  tipX_ = x;
  update();
}

void PopoverArrowView::paintEvent(QPaintEvent*) {
  if (!drawsTriangle()) return;
  QPainter painter(this);
  // Source mode replaces pixels, alpha included. Filling with a transparent colour under the
  // default SourceOver would change nothing.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  const std::optional<QColor>& fill = shouldUseAlternateColor_ ? alternateColor_ : color_;
  if (!fill) return;  // an absent colour leaves the triangle invisible
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto corners = tipX_ ? WindowGeometry::arrowTriangle(QSizeF(size()), *tipX_)
                             : WindowGeometry::arrowTriangle(QSizeF(size()));
  QPainterPath path;
  path.moveTo(corners[0]);
  path.lineTo(corners[1]);
  path.lineTo(corners[2]);
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);
  painter.fillPath(path, *fill);
}

}  // namespace quillet
