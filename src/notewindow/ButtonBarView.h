#pragma once

#include <QRect>
#include <QWidget>
#include <array>

#include "notewindow/QLButton.h"

namespace quillet {

class ButtonBarViewDelegate;
class QLTheme;

// The strip of six image buttons at the top of the note: bold, italic, bullet list, numbered list,
// to-do list, and settings alone at the right end. It flips a clicked button's look and tells its
// delegate; what the buttons do is the delegate's business.
class ButtonBarView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int buttonSpacing = 5;
  static constexpr int buttonWidth = 18;
  static constexpr int buttonHeight = 18;

  // The buttons exist but are not children yet; setupSubViews adds them.
  explicit ButtonBarView(QWidget* parent = nullptr);
  // The bar as the note view makes it: buttons added, `delegate` (may be null) told of clicks.
  ButtonBarView(QWidget* parent, ButtonBarViewDelegate* delegate);
  ~ButtonBarView() override;

  ButtonBarViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ButtonBarViewDelegate* delegate) { delegate_ = delegate; }

  QLButton* boldButton() const { return buttons_[0]; }
  QLButton* italicButton() const { return buttons_[1]; }
  QLButton* bulletListButton() const { return buttons_[2]; }
  QLButton* numberListButton() const { return buttons_[3]; }
  QLButton* taskListButton() const { return buttons_[4]; }
  QLButton* settingsButton() const { return buttons_[5]; }

  void setupSubViews();
  void applyTheme(const QLTheme& theme);

  // The six button frames, in the order above, for a bar of `size`: the five format buttons in a
  // row from the left (italic directly against bold), settings 15 from the right edge, all
  // vertically centred.
  static std::array<QRect, 6> buttonFrames(QSize size);

  // The action of every button; a sender that is not one of our buttons changes nothing.
  void clicked(QObject* sender);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutButtons();

  ButtonBarViewDelegate* delegate_ = nullptr;
  std::array<QLButton*, 6> buttons_{};
};

}  // namespace quillet
