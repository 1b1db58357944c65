#pragma once

#include <QLabel>
#include <QRect>
#include <QToolButton>
#include <QWidget>

namespace quillet {

class NotificationCenter;

// The note window's mode: the note of the front application, or of its front document.
enum class NoteMode { app, doc };

// The band at the bottom of the note that says which note is shown: the icon and the title of the
// application (application mode) or the document (document mode), and, while the pointer is over
// it and the context has a document, the button that switches between the two. It owns the mode:
// every change announces it, and the note controller loads the note of that mode. Under the
// title, a status line says when the note is not saved or is read-only (hidden otherwise).
class TitleView : public QWidget {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* AppModeEntered = "AppModeEntered";
    static constexpr const char* DocModeEntered = "DocModeEntered";
  };
  static constexpr int kHeight = 50;

  explicit TitleView(NotificationCenter& center, QWidget* parent = nullptr);
  ~TitleView() override;

  NoteMode mode() const { return mode_; }
  // Every assignment, of the mode it already has too, is announced with "AppModeEntered" or
  // "DocModeEntered" (which loads that mode's note and asks for the document in front again), and
  // only then the strip is refreshed: the observers still see the old title.
  void setMode(NoteMode mode);

  QLabel* iconImageView() const { return iconImageView_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QToolButton* modeButton() const { return modeButton_; }
  QLabel* statusLabel() const { return statusLabel_; }
  // The whole title; the label may show it shortened in the middle.
  const QString& title() const { return title_; }

  void handleContextChanged();
  void modeButtonClicked();
  void updateUI();
  void updateButton();
  void updateTitle();
  void updateImage();
  void applyTheme();
  // Lays the parts out for the current mode, title and the width of the note around the strip.
  void updateConstraints();

  struct Frames {
    QRect modeButton;
    QRect icon;
    QRect title;
    QRect status;
  };
  // Where the parts go in a strip of `size` inside a note `noteWidth` wide, for a title whose
  // text is `titleWidth` wide: the title centred 17 right of the middle, never wider than its text
  // nor than 70 % of the note; the icon 5 left of it; the mode button at the right end in
  // application mode, at the left end in document mode; the status line across the strip under
  // the title.
  static Frames frames(QSize size, int noteWidth, int titleWidth, NoteMode mode);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showIcon(const QIcon& icon);

  NotificationCenter& center_;
  NoteMode mode_ = NoteMode::app;
  qint64 buttonImageKey_ = -1;  // the image the mode button shows; 0 for none
  QLabel* iconImageView_;
  QLabel* titleLabel_;
  QToolButton* modeButton_;
  QLabel* statusLabel_;
  QString title_;
};

}  // namespace quillet
