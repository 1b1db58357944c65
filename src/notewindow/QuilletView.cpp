#include "notewindow/QuilletView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "notewindow/ButtonBarView.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/ThemeManager.h"
#include "notewindow/TitleView.h"
#include "notewindow/WindowGeometry.h"

namespace quillet {
namespace {

constexpr int kBarTop = 10;
constexpr int kBarLeft = 5;
constexpr int kBarHeight = 40;
constexpr int kTextInset = 15;

}  // namespace

QuilletView::QuilletView(NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      buttonBarView_(new ButtonBarView(this, nullptr)),
      textView_(new CustomTextView(this)),
      titleView_(new TitleView(center, this)) {
  // paintEvent fills only a rounded rectangle, so the corners stay unpainted and whatever lies
  // behind must show there.
  setAttribute(Qt::WA_TranslucentBackground);
  // The gradient shows through the editor.
  textView_->setFrameShape(QFrame::NoFrame);
  textView_->viewport()->setAutoFillBackground(false);
  textView_->setAutoFillBackground(false);
  textView_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  textView_->setLineWrapMode(QTextEdit::WidgetWidth);
  layoutParts();
}

QuilletView::~QuilletView() = default;

NoteViewParts QuilletView::makeNoteViewParts(NotificationCenter& center, QWidget* parent) {
  auto* view = new QuilletView(center, parent);
  // Both callbacks hold the bare view pointer, so they may run only while the view is alive; a
  // non-null parent deletes it.
  return NoteViewParts{view, [view] { view->applyTheme(); }, [view] { view->titleView()->updateConstraints(); }};
}

QuilletView::Frames QuilletView::frames(QSize size) {
  Frames f;
  f.buttonBar = QRect(kBarLeft, kBarTop, size.width(), kBarHeight);
  const int textTop = f.buttonBar.bottom() + 1;
  // A note collapsed to a strip keeps what fits from its top down; the title strip, which would
  // be drawn over the bar, waits until the note is tall enough again.
  const bool titleFits = size.height() - TitleView::kHeight >= textTop;
  f.titleView = titleFits ? QRect(0, size.height() - TitleView::kHeight, size.width(), TitleView::kHeight) : QRect();
  const int textBottom = titleFits ? f.titleView.top() : size.height();
  f.textView = QRect(kTextInset, textTop, std::max(0, size.width() - 2 * kTextInset), std::max(0, textBottom - textTop));
  return f;
}

void QuilletView::layoutParts() {
  const Frames f = frames(size());
  buttonBarView_->setGeometry(f.buttonBar);
  textView_->setGeometry(f.textView);
  titleView_->setGeometry(f.titleView);
  titleView_->setVisible(!f.titleView.isEmpty());
  titleView_->updateConstraints();
}

void QuilletView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void QuilletView::applyTheme() {
  const QLTheme& theme = ThemeManager::shared().currentTheme();
  buttonBarView_->applyTheme(theme);
  QPalette palette = textView_->palette();
  palette.setColor(QPalette::Text, theme.textColor);  // also the caret's colour
  textView_->setPalette(palette);
  // The palette colours text that has no colour of its own; this sets the format at the cursor,
  // which the next typed text takes.
  textView_->setTextColor(theme.textColor);
  titleView_->applyTheme();
  update();
}

void QuilletView::paintEvent(QPaintEvent*) {
  const QLTheme& theme = ThemeManager::shared().currentTheme();
  paintedTop_ = theme.gradientStartColor;
  paintedBottom_ = theme.backgroundColor;
  QLinearGradient gradient(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
  gradient.setColorAt(0.0, paintedTop_);
  gradient.setColorAt(1.0, paintedBottom_);
  gradient.setSpread(QGradient::PadSpread);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  body.addRoundedRect(rect(), WindowGeometry::kNoteCornerRadius, WindowGeometry::kNoteCornerRadius);
  painter.fillPath(body, gradient);
}

}  // namespace quillet
