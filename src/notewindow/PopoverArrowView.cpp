#include "notewindow/PopoverArrowView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "notewindow/QuilletWindow.h"
#include "notewindow/ThemeManager.h"
#include "notewindow/WindowGeometry.h"
#include "platform/x11/CompositingManager.h"

namespace quillet {
namespace {

// One pass of a box blur of radius r along the rows or the columns of `values`; outside counts as empty.
void boxBlur(std::vector<float>& values, int width, int height, int r, bool alongRows) {
  if (r <= 0) return;
  const int lines = alongRows ? height : width, length = alongRows ? width : height;
  const int step = alongRows ? 1 : width, lineStep = alongRows ? width : 1;
  std::vector<float> line(static_cast<size_t>(length));
  const float scale = 1.0f / float(2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    float* first = values.data() + l * lineStep;
    for (int i = 0; i < length; ++i) line[size_t(i)] = first[i * step];
    float sum = 0;
    for (int i = 0; i < std::min(r, length); ++i) sum += line[size_t(i)];
    for (int i = 0; i < length; ++i) {
      if (i + r < length) sum += line[size_t(i + r)];
      if (i - r - 1 >= 0) sum -= line[size_t(i - r - 1)];
      first[i * step] = sum * scale;
    }
  }
}

// The radii of three box blurs that together come close to a Gaussian blur of `sigma`.
std::array<int, 3> boxRadiiFor(double sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[size_t(i)] = ((i < m ? lower : upper) - 1) / 2;
  return radii;
}

// The shadow of `path` on an image of `size` device pixels: its colour, with the path's coverage
// blurred as the alpha (a blur radius is taken as twice the Gaussian's deviation). The blur runs
// over a margin around the image, so that what the strip shows of the shadow is not thinned at
// its edges; the margin is then cut off, as the strip's bounds cut off the shadow.
QImage shadowImage(const QPainterPath& path, const QSize& size, double devicePixelRatio,
                   const PopoverArrowView::Shadow& shadow) {
  const std::array<int, 3> radii = boxRadiiFor(shadow.blurRadius * 0.5 * devicePixelRatio);
  const int margin = radii[0] + radii[1] + radii[2];
  const int width = size.width() + 2 * margin, height = size.height() + 2 * margin;
  QImage mask(width, height, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(margin, margin);
    painter.scale(devicePixelRatio, devicePixelRatio);
    painter.translate(shadow.offset);
    painter.fillPath(path, Qt::black);
  }
  std::vector<float> alpha(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < width; ++x) alpha[size_t(y * width + x)] = row[x] / 255.0f;
  }
  for (int radius : radii) {
    boxBlur(alpha, width, height, radius, true);
    boxBlur(alpha, width, height, radius, false);
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  const QColor c = shadow.color;
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const float a = std::clamp(alpha[size_t((y + margin) * width + x + margin)], 0.0f, 1.0f) * float(c.alphaF());
      row[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), int(std::lround(a * 255.0f))));
    }
  }
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace

std::optional<PopoverArrowView::Shadow> PopoverArrowView::shadowFor(bool compositingManagerRuns) {
  if (!compositingManagerRuns) return std::nullopt;
  return Shadow{QPointF(0, 0), 25.0, Qt::black};
}

PopoverArrowView::PopoverArrowView(QWidget* parent)
    : QWidget(parent), compositingRuns_([] { return CompositingManager::runs(); }) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void PopoverArrowView::setCompositingProbe(std::function<bool()> probe) {
  compositingRuns_ = std::move(probe);
  update();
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
  if (const auto shadow = shadowFor(compositingRuns_ && compositingRuns_())) {
    const double ratio = devicePixelRatioF();
    painter.drawImage(QPointF(0, 0), shadowImage(path, (QSizeF(size()) * ratio).toSize(), ratio, *shadow));
  }
  painter.fillPath(path, *fill);
}

}  // namespace quillet
