/*
 * Lays out a window's note: an arrow strip and a note view, with a plain gradient-backed editor
 * when no factory supplies one. A resize runs through updateConstraints to both children's
 * geometry, which depends on whether the enclosing window is attached. A theme notification runs
 * through applyTheme to the arrow's colour and the note view's own callback. Mouse events travel
 * on towards a visible window, and in Vapel mode pointer crossings are posted to the notification
 * center.
 */
#include "notewindow/QuilletWindowContentView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "notewindow/CustomTextView.h"
#include "notewindow/PopoverArrowView.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/ThemeManager.h"
#include "notewindow/WindowGeometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/PreferencesManager.h"

namespace quillet {

namespace {

// A plain note: the editor on the theme's gradient. Stands in where no note view is given.
class PlainNoteView : public QWidget {
 public:
  explicit PlainNoteView(QWidget* parent) : QWidget(parent), textView(new CustomTextView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(textView);
    textView->setFrameShape(QFrame::NoFrame);
    // The viewport's fill and the style sheet's background both have to go, or they would cover
    // the gradient this parent paints.
    textView->viewport()->setAutoFillBackground(false);
    textView->setStyleSheet(QStringLiteral("background: transparent"));
  }
  // Copies the colours into the members paintEvent reads, so a new theme shows only after another
  // call; before the first one both ends are white.
  void applyTheme() {
    const QLTheme& theme = ThemeManager::shared().currentTheme();
    top = theme.gradientStartColor;
    bottom = theme.backgroundColor;
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Text, theme.textColor);
    textView->setPalette(palette);
    update();
  }

  CustomTextView* textView;
  QColor top = Qt::white;
  QColor bottom = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Rebuilt at each paint because it spans the current height: at height 400, y 200 is an even
    // mix of the two colours.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect(), gradient);
  }
};

}  // namespace

NoteViewParts QuilletWindowContentView::defaultNoteView(QWidget* parent) {
  auto* view = new PlainNoteView(parent);
  // The callback holds a bare pointer to a view that its parent deletes, so it must not run after
  // that. The constraints callback is empty because the QVBoxLayout already follows resizes.
  return NoteViewParts{view, [view] { view->applyTheme(); }, [] {}};
}

QuilletWindowContentView::QuilletWindowContentView(QuilletWindowController* windowController)
    : QuilletWindowContentView(windowController, Collaborators{}) {}

QuilletWindowContentView::QuilletWindowContentView(QuilletWindowController* windowController, Collaborators c)
    : windowController_(windowController),
      themeManager_(c.themeManager ? *c.themeManager : ThemeManager::shared()),
      preferences_(c.preferences ? *c.preferences : PreferencesManager::shared()),
      center_(c.center ? *c.center : NotificationCenter::defaultCenter()),
      popOverArrowView_(new PopoverArrowView(this)) {
  noteView_ = c.noteViewFactory ? c.noteViewFactory(this) : defaultNoteView(this);
  setAttribute(Qt::WA_TranslucentBackground);
  popOverArrowView_->setColor(themeManager_.currentTheme().gradientStartColor);
  if (noteView_.applyTheme) noteView_.applyTheme();
  center_.addObserver(QLatin1String(ThemeManager::Notifications::ThemeChanged), this,
                      [this](const Notification&) { applyTheme(); });
}

// The theme observer captures this; left registered, it would call into a destroyed view.
QuilletWindowContentView::~QuilletWindowContentView() { center_.removeObserver(this); }

void QuilletWindowContentView::applyTheme() {
  popOverArrowView_->setColor(themeManager_.currentTheme().gradientStartColor);
  if (noteView_.applyTheme) noteView_.applyTheme();
  update();
}

// A view whose top-level widget is not a QuilletWindow, such as one not yet placed in it, counts
// as attached.
double QuilletWindowContentView::arrowHeight() const {
  const auto* noteWindow = qobject_cast<const QuilletWindow*>(window());
  return WindowGeometry::arrowStripHeight(!noteWindow || noteWindow->attached());
}

void QuilletWindowContentView::updateConstraints() {
  // The height doubles as the attached flag, so both rectangles follow one decision. A resize
  // triggers this by itself; a change of attachment at the same size needs an explicit call.
  const bool attached = arrowHeight() > 0;
  const QSizeF content(size());
  popOverArrowView_->setGeometry(WindowGeometry::arrowStripRect(content, attached).toRect());
  noteView_.view->setGeometry(WindowGeometry::noteViewRect(content, attached).toRect());
}

void QuilletWindowContentView::updateNoteViewConstraints() {
  if (noteView_.updateConstraints) noteView_.updateConstraints();
}

void QuilletWindowContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateConstraints();
}

void QuilletWindowContentView::passUpWhileVisible(QMouseEvent* event) {
  if (window() && window()->isVisible()) {
    event->ignore();  // Qt then hands it to the window
  } else {
    // Accepting stops the event here, so it does not reach the parent widgets.
    event->accept();
  }
}

void QuilletWindowContentView::mousePressEvent(QMouseEvent* event) { passUpWhileVisible(event); }
void QuilletWindowContentView::mouseDoubleClickEvent(QMouseEvent* event) { passUpWhileVisible(event); }
void QuilletWindowContentView::mouseMoveEvent(QMouseEvent* event) { passUpWhileVisible(event); }
void QuilletWindowContentView::mouseReleaseEvent(QMouseEvent* event) { passUpWhileVisible(event); }

void QuilletWindowContentView::enterEvent(QEnterEvent* event) {
  if (preferences_.vapelMode()) center_.post(QLatin1String(Notifications::MouseEntered));
  QWidget::enterEvent(event);
}

void QuilletWindowContentView::leaveEvent(QEvent* event) {
  if (preferences_.vapelMode()) center_.post(QLatin1String(Notifications::MouseExited));
  QWidget::leaveEvent(event);
}

}  // namespace quillet
