#pragma once

#include <QRect>
#include <QWidget>

#include "notewindow/QuilletWindowContentView.h"

namespace quillet {

class ButtonBarView;
class CustomTextView;
class NotificationCenter;
class TitleView;

// The body of the note window: the formatting bar on top, the scrolling editor in the middle and
// the title strip at the bottom, over the theme's vertical gradient. It gives its parts no
// behaviour; the note controller wires them up.
class QuilletView : public QWidget {
  Q_OBJECT

 public:
  explicit QuilletView(NotificationCenter& center, QWidget* parent = nullptr);
  ~QuilletView() override;

  // The note view as the window's content view holds it.
  static NoteViewParts makeNoteViewParts(NotificationCenter& center, QWidget* parent);

  ButtonBarView* buttonBarView() const { return buttonBarView_; }
  // The editor scrolls by itself: it is its own scroll view, with an overlay-style vertical bar only.
  CustomTextView* textView() const { return textView_; }
  TitleView* titleView() const { return titleView_; }

  // Recolours from the theme manager's current theme: the bar's images, the text, caret and title
  // colours, and the gradient at the next paint.
  void applyTheme();

  struct Frames {
    QRect buttonBar;
    QRect textView;
    QRect titleView;
  };
  // The bar 10 below the top and 5 in, as wide as the note (so it reaches 5 past the right edge),
  // 40 high; the title strip 50 high along the bottom; the editor between, inset 15 on each side.
  // A note too low for the title strip under the bar (collapsed) has none: an empty frame.
  static Frames frames(QSize size);

  // The two colours the last paint used, top and bottom.
  QColor paintedTopColor() const { return paintedTop_; }
  QColor paintedBottomColor() const { return paintedBottom_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutParts();

  ButtonBarView* buttonBarView_;
  CustomTextView* textView_;
  TitleView* titleView_;
  QColor paintedTop_;
  QColor paintedBottom_;
};

}  // namespace quillet
