/*
 * Builds the six buttons, places them and turns their clicks into delegate calls. The position in
 * buttons_ ties the parts together: the accessors, buttonFrames and the switch in clicked go by
 * the same index. Buttons start without a parent; setupSubViews makes them children, connects them
 * and lays them out, and resizeEvent repeats the layout.
 */
#include "notewindow/ButtonBarView.h"

#include "notewindow/ButtonBarViewDelegate.h"
#include "notewindow/QLTheme.h"

namespace quillet {

ButtonBarView::ButtonBarView(QWidget* parent) : QWidget(parent) {
  for (auto& button : buttons_) button = new QLButton;
}

ButtonBarView::~ButtonBarView() {
  // Buttons that never became subviews are still ours to free.
  for (QLButton* button : buttons_) {
    if (button->parentWidget() != this) delete button;
  }
}

ButtonBarView::ButtonBarView(QWidget* parent, ButtonBarViewDelegate* delegate) : ButtonBarView(parent) {
  delegate_ = delegate;
  setupSubViews();
}

void ButtonBarView::setupSubViews() {
  for (QLButton* button : buttons_) {
    // A button that is already a child is skipped, since a second connection would flip it twice
    // per click.
    if (button->parentWidget() == this) continue;
    button->setParent(this);
    connect(button, &QAbstractButton::clicked, this, [this, button] { clicked(button); });
    // setParent hides a widget, so it has to be shown again.
    button->show();
  }
  layoutButtons();
}

void ButtonBarView::applyTheme(const QLTheme& theme) {
  // A theme without an image passes a null QImage instead of skipping the button.
  const auto set = [](QLButton* button, const std::optional<QImage>& image) { button->setImage(image.value_or(QImage())); };
  set(boldButton(), theme.boldButtonImage());
  set(italicButton(), theme.italicButtonImage());
  set(bulletListButton(), theme.bulletListButtonImage());
  set(numberListButton(), theme.numberedListButtonImage());
  set(taskListButton(), theme.todoListButtonImage());
  set(settingsButton(), theme.settingsButtonImage());
}

// For a 300 by 30 bar, top is (30 - 18) / 2 = 6, the format buttons start at 10, 28, 51, 74 and
// 97, and settings at 300 - 15 - 18 = 267.
std::array<QRect, 6> ButtonBarView::buttonFrames(QSize size) {
  const int top = (size.height() - buttonHeight) / 2;
  const auto at = [&](int left) { return QRect(left, top, buttonWidth, buttonHeight); };
  std::array<QRect, 6> frames;
  frames[0] = at(10);
  frames[1] = at(frames[0].x() + buttonWidth);
  frames[2] = at(frames[1].x() + buttonWidth + buttonSpacing);
  frames[3] = at(frames[2].x() + buttonWidth + buttonSpacing);
  frames[4] = at(frames[3].x() + buttonWidth + buttonSpacing);
  frames[5] = at(size.width() - 15 - buttonWidth);
  return frames;
}

void ButtonBarView::clicked(QObject* sender) {
  const auto found = std::find(buttons_.begin(), buttons_.end(), sender);
  if (found == buttons_.end()) return;
  QLButton* button = *found;
  // Flipped before the delegate is called, so the delegate finds the new state.
  button->setIsActivated(!button->isActivated());
  if (!delegate_) return;
  switch (found - buttons_.begin()) {
    case 0: delegate_->boldButtonClicked(); break;
    case 1: delegate_->italicButtonClicked(); break;
    case 2: delegate_->bulletedListButtonClicked(); break;
    case 3: delegate_->numberedListButtonClicked(); break;
    case 4: delegate_->todoListButtonClicked(); break;
    default: delegate_->settingsButtonClicked(); break;
  }
}

void ButtonBarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void ButtonBarView::layoutButtons() {
  const auto frames = buttonFrames(size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->parentWidget() == this) buttons_[i]->setGeometry(frames[i]);
  }
}

}  // namespace quillet
