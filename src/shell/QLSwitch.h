#pragma once

#include <QWidget>

namespace quillet {

// A two-state switch: a knob on a rounded track with ON and OFF lettering that moves with it. A
// click flips it and runs its action (activated).
class QLSwitch : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{55, 25};
  static constexpr std::uint32_t kTrackColor = 0xDDE9FF;
  static constexpr std::uint32_t kKnobColor = 0x535F7C;
  static constexpr const char* kLettering = "ON        OFF";
  // The knob until the first setOn, then at one of its two places.
  static constexpr QRect kInitialKnobFrame{0, kSize.height() - 20, 20, 20};
  static constexpr QRect kOnKnobFrame{35, kSize.height() - 4 - 16, 16, 16};
  static constexpr QRect kOffKnobFrame{4, kSize.height() - 4 - 16, 16, 16};

  // At the frame's origin, always kSize large; off.
  explicit QLSwitch(const QRect& frame = QRect(), QWidget* parent = nullptr);

  bool on() const { return on_; }
  void setOn(bool on);

  QRect knobFrame() const { return knobFrame_; }
  // The lettering's frame in the switch's coordinates: it hangs on the knob, 24 points to its
  // left, and as wide as the switch plus 20 points.
  QRect letteringFrame() const;
  // 1 when enabled, 0.5 when not.
  qreal alphaValue() const { return alphaValue_; }

 signals:
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool on_ = false;
  QRect knobFrame_ = kInitialKnobFrame;
  qreal alphaValue_ = 1.0;
};

}  // namespace quillet
