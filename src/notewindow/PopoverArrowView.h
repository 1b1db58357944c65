#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillet {

// The strip above the note that draws the small upward triangle pointing at the status item while
// the note window hangs under it. Transparent around the triangle.
class PopoverArrowView : public QWidget {
  Q_OBJECT
 public:
  // The soft shadow the triangle casts around itself (offset in pixels, y down).
  struct Shadow {
    QPointF offset;
    double blurRadius = 0;
    QColor color;
    bool operator==(const Shadow&) const = default;
  };
  // The shadow to draw: only where a compositing manager runs, since without one the translucent
  // pixels of a shadow show as black (the window itself has no shadow there either).
  static std::optional<Shadow> shadowFor(bool compositingManagerRuns);

  explicit PopoverArrowView(QWidget* parent = nullptr);

  // Asked at every paint whether a compositing manager runs; the desktop's, unless set.
  void setCompositingProbe(std::function<bool()> probe);

  bool shouldUseAlternateColor() const { return shouldUseAlternateColor_; }
  void setShouldUseAlternateColor(bool value);
  const std::optional<QColor>& color() const { return color_; }
  void setColor(const std::optional<QColor>& color);
  const std::optional<QColor>& alternateColor() const { return alternateColor_; }
  void setAlternateColor(const std::optional<QColor>& color);

  // Where across the strip the tip stands; none: the middle.
  const std::optional<double>& tipX() const { return tipX_; }
  void setTipX(const std::optional<double>& x);

  // Takes the current theme's top colour.
  void applyTheme();
  // Whether the triangle is drawn now: only while the view's window is an attached note window.
  bool drawsTriangle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool shouldUseAlternateColor_ = false;
  std::optional<QColor> color_;
  std::optional<QColor> alternateColor_;
  std::optional<double> tipX_;
  std::function<bool()> compositingRuns_;
};

}  // namespace quillet
