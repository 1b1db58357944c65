// The note window as the application builds it: its window controller with the note controller
// made first and the note view inside its content, driven by the fake frontmost-application source.
#include <gtest/gtest.h>

#include "notewindow/NoteEditorFixture.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/QuilletWindowContentView.h"
#include "notewindow/QuilletWindowController.h"

namespace quillet::test {
namespace {

// Replaces the inherited controller and view with the pair that the window controller makes
// through its factories. noteView and noteController are borrowed pointers into that pair, so they
// are valid only while windowController lives.
class NoteWindowCoreTest : public NoteEditorFixture {
 protected:
  NoteWindowCoreTest() {
    // Only the window's own note controller and view here.
    controller.reset();
    view.reset();
    window = std::make_unique<QuilletWindow>(
        QuilletWindow::Collaborators{&h.preferences, &h.defaults, [] { return QRectF(1000, 0, 22, 22); }, {}});
    QuilletWindowController::Collaborators c;
    c.preferences = &h.preferences;
    c.center = &h.center;
    c.defaults = &h.defaults;
    // The context is asked for at call time, so the window controller sees the application and
    // document that are in front at that moment.
    c.currentContext = [this] { return h.observer.currentContext(); };
    c.hasNoteFor = [this](const QString& app, const QString& doc) { return manager->hasNoteFor(app, doc); };
    c.makeNoteController = [this] { return QuilletController::makeForNoteWindow(h.center, makeMenu()); };
    c.content.themeManager = &themes;
    c.content.noteViewFactory = [this](QWidget* parent) { return QuilletView::makeNoteViewParts(h.center, parent); };
    c.screens = [] { return QList<QRectF>{QRectF(0, 0, 1280, 800)}; };
    windowController = std::make_unique<QuilletWindowController>(*window, std::move(c));
    // The cast gives null when the content holds some other widget, which is why the test asserts
    // on noteView before using it.
    noteView = qobject_cast<QuilletView*>(windowController->contentView().noteView());
    // This cast checks nothing at run time; it relies on the makeNoteController factory above,
    // which is where the object comes from.
    noteController = static_cast<QuilletController*>(windowController->quilletController().get());
  }
  // The window controller was built on a reference to the window, so it must go first. Both go
  // before the fixture's center, preferences and manager, which their callbacks use.
  ~NoteWindowCoreTest() override {
    windowController.reset();
    window.reset();
  }

  std::unique_ptr<QuilletWindow> window;
  std::unique_ptr<QuilletWindowController> windowController;
  QuilletView* noteView = nullptr;
  QuilletController* noteController = nullptr;
};

TEST_F(NoteWindowCoreTest, ShowsEditsCreatesAndDeletesTheNoteOfTheContextInItsTheme) {
  ASSERT_NE(noteView, nullptr) << "the content holds the note view";
  ASSERT_NE(noteController, nullptr);
  EXPECT_EQ(noteController->noteView(), noteView);
  EXPECT_EQ(noteView->buttonBarView()->delegate(), noteController);

  const QString A = QLatin1String(kApp);
  const QString doc = QStringLiteral("/tmp/core-doc.txt");
  writeFile(doc, "d");
  makeNote(A, doc, QStringLiteral("the document's note"));
  h.preferences.setShouldShowIfHasNote(true);
  h.preferences.savePrefferedMode(false, A);  // the pop-up rule still has the last word
  front(A, doc);
  CustomTextView& shown = *noteView->textView();
  // Application mode is preferred and the application has no note of its own, so document mode
  // here can only come from the pop-up rule switching to the note that exists.
  EXPECT_EQ(noteView->titleView()->mode(), NoteMode::doc);
  EXPECT_EQ(shown.string(), QStringLiteral("the document's note"));
  EXPECT_EQ(shown.attributesAt(0).foregroundColor, themes.currentTheme().textColor);
  EXPECT_TRUE(window->isVisible()) << "the window popped up for a context with a note";

  QTest::keyClick(&shown, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&shown, QStringLiteral("!"));
  // The file is read right after the key press without waiting, so the save has to finish within
  // the keystroke.
  EXPECT_EQ(fileText(noteFile(A, doc)), QStringLiteral("the document's note!"));

  front(QStringLiteral("org.example.Fresh"));
  EXPECT_TRUE(shown.string().isEmpty());
  QTest::keyClicks(&shown, QStringLiteral("new"));
  // An application's own note carries the application id as its document id too, hence the same
  // string twice.
  EXPECT_EQ(fileText(noteFile(QStringLiteral("org.example.Fresh"), QStringLiteral("org.example.Fresh"))),
            QStringLiteral("new"));
  QTest::keyClick(&shown, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&shown, Qt::Key_Backspace);
  EXPECT_FALSE(manager->hasNoteFor(QStringLiteral("org.example.Fresh"), QStringLiteral("org.example.Fresh")));
  // The emptied note is gone, and the one left is the document's note from the start of the test.
  EXPECT_EQ(noteCount(), 1);
}

}  // namespace
}  // namespace quillet::test
