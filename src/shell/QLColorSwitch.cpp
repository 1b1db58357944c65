/*
 * Keeps a palette, the swatches built from it and the frame of a selection ring in step. Setting a
 * delegate fetches its palette and rebuilds the swatches; a swatch's click comes back to clicked,
 * which records the choice before reporting it. Painting works out the ring again from
 * selectedColor_, so code that changes that colour needs only to store it and request a repaint.
 */
#include "shell/QLColorSwitch.h"

#include <QPainter>

#include "platform/log/Logger.h"

namespace quillet {

QLColorSwitch::QLColorSwitch(QWidget* parent) : QLColorSwitch(QPoint(), parent, Made{}) {}

QLColorSwitch::QLColorSwitch(const QPoint& origin, QWidget* parent, Made) : QWidget(parent) {
  setGeometry(QRect(origin, kSize));
  setFixedSize(kSize);
  ringFrame_ = kInitialRingFrame;
  setup();
}

// Only the palette's length is used here: six colours pass, seven return null, and the swatches
// stay empty until setDelegate is called.
std::unique_ptr<QLColorSwitch> QLColorSwitch::make(const QPoint& origin, const QList<QColor>& selectableColors,
                                                   QWidget* parent) {
  if (selectableColors.size() > kSwatchCount) {
    QLOG_ERROR("{} ({} colours given)", kTooManyColors, selectableColors.size());
    return nullptr;
  }
  return std::unique_ptr<QLColorSwitch>(new QLColorSwitch(origin, parent, Made{}));
}

void QLColorSwitch::setDelegate(QLColorSwitchDelegate* delegate) {
  delegate_ = delegate;
  setup();
}

void QLColorSwitch::setSelectedColor(const QColor& color) {
  selectedColor_ = color;
  update();
}

void QLColorSwitch::setup() {
  selectableColors_ = delegate_ ? delegate_->selectableColors() : QList<QColor>();
  // An oversized palette is kept whole in selectableColors_; only the swatches stop at six.
  if (selectableColors_.size() > kSwatchCount) {
    QLOG_ERROR("{} ({} colours offered; the first {} are shown)", kTooManyColors, selectableColors_.size(),
               kSwatchCount);
  }
  setupSubviews();
  updateConstraints();
}

void QLColorSwitch::setupSubviews() {
  for (int i = 0; i < kSwatchCount; ++i) {
    delete swatchViews_[std::size_t(i)];
    // A palette shorter than six leaves the last swatches without a colour.
    const QColor color = i < selectableColors_.size() ? selectableColors_[i] : QColor();
    auto* swatch = new QLRoundColorSwatchView(QRect(), color, this);
    swatch->setDelegate(this);
    // Children added to a parent that is already visible stay hidden until shown, so a rebuild
    // needs this call.
    swatch->show();
    swatchViews_[std::size_t(i)] = swatch;
  }
}

// Swatches start 26 points apart: index 5 starts at 130 and ends at 152, inside the 165-point
// width.
QRect QLColorSwitch::swatchFrame(int index) {
  return QRect(index * (kSwatchSize + kSwatchGap), 0, kSwatchSize, kSwatchSize);
}

void QLColorSwitch::updateConstraints() {
  for (int i = 0; i < kSwatchCount; ++i) swatchViews_[std::size_t(i)]->setGeometry(swatchFrame(i));
}

void QLColorSwitch::clicked(QLRoundColorSwatchView& swatch) {
  // An empty swatch offers nothing to choose.
  if (!swatch.color().isValid()) return;
  selectedColor_ = swatch.color();
  ringFrame_ = swatch.geometry();
  update();
  emit activated(this);
  if (delegate_) delegate_->colorSwitchValueChanged(*this);
}

// Colours match by QColor equality, which also compares alpha and colour model, so the same shade
// held as HSV and as RGB does not match.
void QLColorSwitch::placeRing(const QColor& color) {
  for (QLRoundColorSwatchView* swatch : swatchViews_) {
    if (color.isValid() && swatch->color() == color) {
      selectedColor_ = swatch->color();
      ringFrame_ = swatch->geometry();
      return;
    }
  }
  ringFrame_ = QRect();
}

void QLColorSwitch::selectColor(const QColor& color) {
  placeRing(color);
  update();
}

void QLColorSwitch::paintEvent(QPaintEvent*) {
  // Placing the ring here must not ask for another painting, or painting would never end.
  placeRing(selectedColor_);
  if (ringFrame_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  constexpr qreal kBorder = 2;
  painter.setPen(QPen(Qt::black, kBorder));
  painter.setBrush(Qt::NoBrush);
  // The border lies inside the frame, as a layer draws it.
  painter.drawEllipse(QRectF(ringFrame_).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2));
}

}  // namespace quillet
