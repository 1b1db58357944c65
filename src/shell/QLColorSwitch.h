#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <array>
#include <memory>

#include "shell/QLRoundColorSwatchView.h"

namespace quillet {

class QLColorSwitch;

class QLColorSwitchDelegate {
 public:
  virtual ~QLColorSwitchDelegate() = default;
  // The palette, one swatch per colour.
  virtual QList<QColor> selectableColors() = 0;
  // After the user picked a swatch.
  virtual void colorSwitchValueChanged(QLColorSwitch& colorSwitch) = 0;
};

// A row of six round colour swatches with a ring around the chosen one. The palette comes from
// the delegate; a pick is reported to the action (activated) and then to the delegate.
class QLColorSwitch : public QWidget, public QLRoundColorSwatchViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kSwatchCount = 6;
  static constexpr int kSwatchSize = 22;
  static constexpr int kSwatchGap = 4;
  static constexpr QSize kSize{165, 30};
  // Where the ring starts: one point in from the lower left corner.
  static constexpr QRect kInitialRingFrame{1, kSize.height() - 1 - kSwatchSize, kSwatchSize, kSwatchSize};
  static constexpr const char* kTooManyColors = "QLColorSwitch can only hold 6 colors!";

  // Without a delegate yet: six swatches without colours.
  explicit QLColorSwitch(QWidget* parent = nullptr);
  // At `origin`, always kSize large. Null (and a log line) for a palette of more than six colours;
  // the palette itself is not kept: it is the delegate's.
  static std::unique_ptr<QLColorSwitch> make(const QPoint& origin, const QList<QColor>& selectableColors,
                                             QWidget* parent = nullptr);

  QLColorSwitchDelegate* delegate() const { return delegate_; }
  // Builds the swatches again from the delegate's palette.
  void setDelegate(QLColorSwitchDelegate* delegate);

  const QColor& selectedColor() const { return selectedColor_; }
  // The ring follows at the next painting.
  void setSelectedColor(const QColor& color);
  const QList<QColor>& selectableColors() const { return selectableColors_; }

  QLRoundColorSwatchView* firstSwatchView() const { return swatchViews_[0]; }
  QLRoundColorSwatchView* secondSwatchView() const { return swatchViews_[1]; }
  QLRoundColorSwatchView* thirdSwatchView() const { return swatchViews_[2]; }
  QLRoundColorSwatchView* fourthSwatchView() const { return swatchViews_[3]; }
  QLRoundColorSwatchView* fifthSwatchView() const { return swatchViews_[4]; }
  QLRoundColorSwatchView* sixthSwatchView() const { return swatchViews_[5]; }
  const std::array<QLRoundColorSwatchView*, kSwatchCount>& swatchViews() const { return swatchViews_; }

  // The ring's frame; empty when no swatch is chosen.
  QRect ringFrame() const { return ringFrame_; }
  // The frame of swatch `index` (0 to 5).
  static QRect swatchFrame(int index);

  // Selects the first swatch of `color` without telling anybody; no such swatch hides the ring.
  void selectColor(const QColor& color);
  // A swatch's click.
  void clicked(QLRoundColorSwatchView& swatch) override;

 signals:
  void activated(quillet::QLColorSwitch* colorSwitch);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Made {};
  QLColorSwitch(const QPoint& origin, QWidget* parent, Made);
  void setup();
  void setupSubviews();
  void updateConstraints();
  void placeRing(const QColor& color);

  QLColorSwitchDelegate* delegate_ = nullptr;
  QColor selectedColor_;
  QList<QColor> selectableColors_;
  std::array<QLRoundColorSwatchView*, kSwatchCount> swatchViews_{};
  QRect ringFrame_;
};

}  // namespace quillet
