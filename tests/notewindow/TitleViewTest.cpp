#include "notewindow/TitleView.h"

#include <QEnterEvent>
#include <gtest/gtest.h>

#include "notewindow/NoteContextFixture.h"
#include "store/AppNameProvider.h"

namespace quillet::test {
namespace {

class TitleViewTest : public NoteContextFixture {
 protected:
  // The strip takes the lowest 50 rows of a 250 by 250 note. The tests' figures of 175 for the
  // title and 221 for the button rest on this width.
  TitleViewTest() {
    note.resize(250, 250);
    strip = new TitleView(h.center, &note);
    strip->setGeometry(0, 200, 250, 50);
  }

  void hover() {
    // sendEvent() calls the handler before it returns, so the button can be checked at once
    // without an event loop or a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(strip, &enter);
  }
  void leave() {
    QEvent leaveEvent(QEvent::Leave);
    QCoreApplication::sendEvent(strip, &leaveEvent);
  }
  // Shown, as its window would show it.
  bool buttonShown() const { return !strip->modeButton()->isHidden(); }
  QImage buttonImage() const { return strip->modeButton()->icon().pixmap(24, 30).toImage(); }
  // Sends the theme's image through the same QIcon and pixmap size as buttonImage(), so both sides
  // are scaled alike and can be compared as images. The optional must hold an image.
  static QImage arrow(const std::optional<QImage>& image) { return QIcon(QPixmap::fromImage(*image)).pixmap(24, 30).toImage(); }

  QWidget note;
  TitleView* strip;
};

// The mode it already has is announced too: entering document mode again is how the note of the
// document in front is looked up again.
TEST_F(TitleViewTest, EveryAssignmentPostsBeforeTheStripRefreshesAlsoOfTheSameMode) {
  front(QStringLiteral("org.example.Editor"), QStringLiteral("/home/ann/notes.txt"));
  QStringList seen;  // the mode posted, with the title the strip showed at that moment
  for (const char* name : {TitleView::Notifications::AppModeEntered, TitleView::Notifications::DocModeEntered}) {
    h.center.addObserver(QString::fromLatin1(name), this,
                         [&, name](const Notification&) { seen << QString::fromLatin1(name) + " " + strip->title(); });
  }
  const QString appTitle = AppNameProvider::displayNameForBundleID(QStringLiteral("org.example.Editor"));
  EXPECT_TRUE(seen.isEmpty()) << "building the strip posts nothing";
  for (NoteMode mode : {NoteMode::app, NoteMode::doc, NoteMode::doc, NoteMode::app, NoteMode::app}) {
    strip->setMode(mode);
  }
  EXPECT_EQ(seen, (QStringList{"AppModeEntered " + appTitle, "DocModeEntered " + appTitle,
                               "DocModeEntered /home/ann/notes.txt", "AppModeEntered /home/ann/notes.txt",
                               "AppModeEntered " + appTitle}));
  EXPECT_EQ(strip->mode(), NoteMode::app);
  strip->setMode(NoteMode::doc);
  h.center.removeObserver(this);
  EXPECT_EQ(seen.size(), 6);
  EXPECT_EQ(strip->title(), QStringLiteral("/home/ann/notes.txt")) << "the raw document id";
  EXPECT_EQ(strip->titleLabel()->toolTip(), QStringLiteral("/home/ann/notes.txt"));
}

TEST_F(TitleViewTest, TitleWidthIsItsTextUpToSeventyPercentOfTheNote) {
  struct Case {
    int noteWidth, textWidth, expectedWidth;
  };
  // Seventy percent of 250 is 175; of 301 it is 210.7, cut to 210. A text of 60 is below the limit
  // and keeps its own width.
  for (const Case c : {Case{250, 1000, 175}, Case{301, 1000, 210}, Case{250, 60, 60}}) {
    const auto f = TitleView::frames(QSize(c.noteWidth, 50), c.noteWidth, c.textWidth, NoteMode::app);
    EXPECT_EQ(f.title.width(), c.expectedWidth) << c.noteWidth << " " << c.textWidth;
    // QRect::center() works in whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(f.title.center().x(), c.noteWidth / 2 + 17, 1) << "centred 17 right of the middle";
    EXPECT_EQ(f.title.height(), 20);
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the edge from
    // which the gap of 5 is measured.
    EXPECT_EQ(f.icon.right() + 1, f.title.left() - 5) << "the icon 5 left of the title";
    EXPECT_EQ(f.icon.size(), QSize(24, 24));
    EXPECT_FALSE(f.status.intersects(f.title) || f.status.intersects(f.icon)) << "the status line under the title";
    EXPECT_TRUE(QRect(0, 0, c.noteWidth, 50).contains(f.status));
    EXPECT_GE(f.status.height(), 12);
  }
  const auto app = TitleView::frames(QSize(250, 50), 250, 80, NoteMode::app);
  const auto doc = TitleView::frames(QSize(250, 50), 250, 80, NoteMode::doc);
  // The left edge is 250 - 5 - 24 = 221, and a height of 30 leaves 10 above and below in the
  // 50-high strip.
  EXPECT_EQ(app.modeButton, QRect(250 - 5 - 24, 10, 24, 30)) << "right end in application mode";
  EXPECT_EQ(doc.modeButton, QRect(5, 10, 24, 30)) << "left end in document mode";

  front(QStringLiteral("org.example.Editor"), QString(300, QLatin1Char('x')));
  strip->setMode(NoteMode::doc);
  EXPECT_EQ(strip->titleLabel()->width(), 175) << "a long document id is shortened";
  EXPECT_TRUE(strip->titleLabel()->text().contains(QChar(0x2026))) << "in the middle";
}

TEST_F(TitleViewTest, ModeButtonShowsOnHoverOnlyWithADocument) {
  front(QStringLiteral("org.example.Plain"));
  hover();
  EXPECT_FALSE(buttonShown()) << "an application context has nothing to switch to";
  leave();

  front(QStringLiteral("org.example.Editor"), QStringLiteral("/home/ann/a.txt"));
  strip->setMode(NoteMode::app);
  hover();
  ASSERT_TRUE(buttonShown());
  EXPECT_EQ(buttonImage(), arrow(themes.currentTheme().appModeArrowImage()));
  EXPECT_EQ(strip->modeButton()->geometry().left(), 250 - 5 - 24);

  // The recorder is created after setMode(), so it holds only what the click posts.
  RecordingObserver posted(h.center, {"AppModeEntered", "DocModeEntered"});
  // click() runs the connected slots before it returns. One click changes the mode, the stored
  // preference for this application, the arrow and the button's side.
  strip->modeButton()->click();
  EXPECT_EQ(posted.names(), QStringList{"DocModeEntered"});
  EXPECT_EQ(strip->mode(), NoteMode::doc);
  EXPECT_TRUE(h.preferences.isDocModePreferred(QStringLiteral("org.example.Editor"))) << "\"Doc\" is remembered";
  EXPECT_EQ(buttonImage(), arrow(themes.currentTheme().docModeArrowImage()));
  EXPECT_EQ(strip->modeButton()->geometry().left(), 5);

  strip->modeButton()->click();
  EXPECT_EQ(strip->mode(), NoteMode::app);
  EXPECT_FALSE(h.preferences.isDocModePreferred(QStringLiteral("org.example.Editor")));

  // The pointer stays over the strip while the next application, without a document, comes up.
  front(QStringLiteral("org.example.Plain"));
  EXPECT_FALSE(buttonShown()) << "hidden whenever the document id is empty";
  // Leaving must not bring back a button that the change of application has already hidden.
  leave();
  EXPECT_FALSE(buttonShown());
}

// The status line is the editor's: the pointer passing over the strip, however often, neither
// hides it nor shrinks its text.
TEST_F(TitleViewTest, TheStatusLineOutlastsThePointerPassingOver) {
  front(QStringLiteral("org.example.Editor"), QStringLiteral("/home/ann/a.txt"));
  note.show();
  QLabel* status = strip->statusLabel();
  status->setText(QStringLiteral("Not saved. Quillet keeps trying."));
  status->show();
  const QFont font = status->font();
  for (int pass = 1; pass <= 3; ++pass) {
    hover();
    leave();
    EXPECT_TRUE(status->isVisible()) << "after pass " << pass;
    EXPECT_EQ(status->font().pointSizeF(), font.pointSizeF()) << "after pass " << pass;
  }
  EXPECT_LT(status->font().pointSizeF(), strip->titleLabel()->font().pointSizeF()) << "smaller than the title, once";
  EXPECT_FALSE(buttonShown());
}

TEST_F(TitleViewTest, IconsAndArrowsFollowTheModeNotTheTheme) {
  strip->setMode(NoteMode::app);
  EXPECT_TRUE(strip->iconImageView()->isHidden()) << "no application yet: no icon";
  front(QStringLiteral("org.example.Editor"), QStringLiteral("/home/ann/a.txt"));
  strip->setMode(NoteMode::app);
  // isHidden() reads the widget's own flag. isVisible() would be false either way, since the note
  // itself is never shown.
  EXPECT_FALSE(strip->iconImageView()->isHidden());
  EXPECT_FALSE(strip->iconImageView()->pixmap().isNull());

  const QImage purpleArrow = buttonImage();
  themes.setCurrentTheme(QLTheme::greenTheme());
  EXPECT_EQ(buttonImage(), purpleArrow) << "a theme change alone keeps the arrow";
  // The detour through document mode is needed: setMode() with the mode already set does nothing,
  // so the new theme's arrow would not be fetched.
  strip->setMode(NoteMode::doc);
  strip->setMode(NoteMode::app);
  EXPECT_EQ(buttonImage(), arrow(QLTheme::greenTheme().appModeArrowImage()));
  EXPECT_EQ(strip->titleLabel()->palette().color(QPalette::WindowText), QLTheme::greenTheme().textColor);
}

}  // namespace
}  // namespace quillet::test
