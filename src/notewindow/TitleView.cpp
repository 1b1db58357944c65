#include "notewindow/TitleView.h"

#include <QEnterEvent>
#include <cmath>

#include "context/ContextObserver.h"
#include "notewindow/ThemeManager.h"
#include "platform/appkit/TextField.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/AppIconProvider.h"
#include "store/AppNameProvider.h"
#include "store/DocumentIconProvider.h"
#include "store/PreferencesManager.h"

namespace quillet {
namespace {

constexpr int kIconSize = 24;

// Starts from the widget's own palette, so the roles not set here keep their colours.
void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

}  // namespace

TitleView::TitleView(NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      center_(center),
      iconImageView_(new QLabel(this)),
      titleLabel_(new QLabel(this)),
      modeButton_(new QToolButton(this)),
      statusLabel_(new QLabel(this)) {
  titleLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  titleLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setAutoFillBackground(false);
  iconImageView_->setScaledContents(true);
  modeButton_->setAutoRaise(true);
  // A click on the button leaves the keyboard focus where it was, so typing can go on after a
  // switch.
  modeButton_->setFocusPolicy(Qt::NoFocus);
  modeButton_->setIconSize(QSize(24, 30));
  modeButton_->hide();
  statusLabel_->setAlignment(Qt::AlignCenter);
  QFont small = statusLabel_->font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  statusLabel_->setFont(small);
  statusLabel_->hide();
  connect(modeButton_, &QToolButton::clicked, this, [this] { modeButtonClicked(); });
  center_.addObserver(QString::fromLatin1(ContextObserver::Notifications::ContextChanged), this,
                      [this](const Notification&) { handleContextChanged(); });
  // Fills the strip at once from the present context instead of waiting for the first
  // notification.
  updateUI();
}

// The registered callback holds `this`, so it must be gone before the object is.
TitleView::~TitleView() { center_.removeObserver(this); }

void TitleView::setMode(NoteMode mode) {
  mode_ = mode;
  center_.post(QString::fromLatin1(mode == NoteMode::doc ? Notifications::DocModeEntered
                                                          : Notifications::AppModeEntered));
  updateUI();
}

void TitleView::handleContextChanged() { updateUI(); }

// The choice is saved for the current application before setMode changes mode_ and tells the
// observers. Its value comes from the old mode: a click in application mode saves true and enters
// document mode.
void TitleView::modeButtonClicked() {
  const QString appID = ContextObserver::shared().currentContext().appID;
  const bool toDoc = mode_ == NoteMode::app;
  PreferencesManager::shared().savePrefferedMode(toDoc, appID);
  setMode(toDoc ? NoteMode::doc : NoteMode::app);
}

void TitleView::updateUI() {
  updateButton();
  updateTitle();
  updateImage();
  updateConstraints();
}

// This only ever hides the button; showing it is left to enterEvent.
void TitleView::updateButton() {
  const QLTheme& theme = ThemeManager::shared().currentTheme();
  const auto image = mode_ == NoteMode::app ? theme.appModeArrowImage() : theme.docModeArrowImage();
  // The theme's images are decoded once: the same one again needs no new drawing.
  const qint64 imageKey = image ? image->cacheKey() : 0;
  // The stored key starts at -1, which differs from the 0 of a missing image, so the first call
  // sets the icon in either case.
  if (imageKey != buttonImageKey_) {
    modeButton_->setIcon(image ? QIcon(QPixmap::fromImage(*image)) : QIcon());
    buttonImageKey_ = imageKey;
  }
  // A context without a document has only one note: nothing to switch to, hovered or not.
  if (ContextObserver::shared().currentContext().docID.isEmpty()) modeButton_->hide();
}

// The label's text is not set here: updateConstraints does that once it knows the width to shorten
// the title to.
void TitleView::updateTitle() {
  const NoteContext context = ContextObserver::shared().currentContext();
  setTextColor(titleLabel_, ThemeManager::shared().currentTheme().textColor);
  setTextColor(statusLabel_, ThemeManager::shared().currentTheme().textColor);
  title_ = mode_ == NoteMode::doc ? context.docID : AppNameProvider::displayNameForBundleID(context.appID);
  titleLabel_->setToolTip(title_);
}

void TitleView::updateImage() {
  const NoteContext context = ContextObserver::shared().currentContext();
  if (mode_ == NoteMode::doc) {
    showIcon(DocumentIconProvider::iconImageForDocumentPath(context.docID, context.appID));
  } else if (!context.appID.isEmpty()) {
    // An earlier context with an empty appID may have hidden the label in the last branch.
    iconImageView_->show();
    showIcon(AppIconProvider::iconImagefor(context.appID));
  } else {
    iconImageView_->hide();
  }
}

void TitleView::showIcon(const QIcon& icon) {
  // Icons are kept by their providers, and Qt keeps each one's drawing at this size: the same
  // drawing again is left in place.
  const QPixmap pixmap = icon.pixmap(kIconSize, kIconSize);
  if (pixmap.cacheKey() != iconImageView_->pixmap().cacheKey() || pixmap.isNull()) iconImageView_->setPixmap(pixmap);
}

// Recolours the two labels only; the mode button's themed image changes in updateButton.
void TitleView::applyTheme() {
  setTextColor(titleLabel_, ThemeManager::shared().currentTheme().textColor);
  setTextColor(statusLabel_, ThemeManager::shared().currentTheme().textColor);
}

// For a 250 x 50 strip in a note 250 wide, a title 100 wide and application mode: the button is at
// (221, 10), the title is centred on 142 and starts at (92, 15), and the icon is at (63, 13).
TitleView::Frames TitleView::frames(QSize size, int noteWidth, int titleWidth, NoteMode mode) {
  Frames f;
  const int centreY = size.height() / 2;
  const int buttonLeft = mode == NoteMode::app ? size.width() - 5 - 24 : 5;
  f.modeButton = QRect(buttonLeft, centreY - 15, 24, 30);
  const int limit = int(std::floor(0.7 * noteWidth));
  const int width = std::max(0, std::min(titleWidth, limit));
  const int centreX = size.width() / 2 + 17;
  f.title = QRect(centreX - width / 2, centreY - 10, width, 20);
  f.icon = QRect(f.title.left() - 5 - kIconSize, centreY - kIconSize / 2, kIconSize, kIconSize);
  // The mode button shows only under the pointer; the status line may run beneath its lower end.
  const int statusTop = f.title.bottom() + 3;
  // QRect's bottom is its last row, not the one after it: a title from 15, 20 high, ends at 34, so
  // the status line starts at 37. In a strip too low for it the height becomes 0 instead of
  // negative.
  f.status = QRect(5, statusTop, std::max(0, size.width() - 10), std::max(0, size.height() - statusTop));
  return f;
}

void TitleView::updateConstraints() {
  if (!parentWidget()) return;
  const QFontMetrics metrics(titleLabel_->font());
  const int textWidth = TextField::intrinsicContentSize(titleLabel_->font(), title_).width() + 2 * titleLabel_->margin();
  const Frames f = frames(size(), parentWidget()->width(), textWidth, mode_);
  modeButton_->setGeometry(f.modeButton);
  iconImageView_->setGeometry(f.icon);
  titleLabel_->setGeometry(f.title);
  statusLabel_->setGeometry(f.status);
  titleLabel_->setText(metrics.elidedText(title_, Qt::ElideMiddle, f.title.width()));
}

void TitleView::enterEvent(QEnterEvent* event) {
  modeButton_->setVisible(!ContextObserver::shared().currentContext().docID.isEmpty());
  QWidget::enterEvent(event);
}

void TitleView::leaveEvent(QEvent* event) {
  // Only the hover button goes: the status line belongs to the editor and says whether the note
  // is on disk, pointer or not.
  modeButton_->hide();
  QWidget::leaveEvent(event);
}

void TitleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateConstraints();
}

}  // namespace quillet
