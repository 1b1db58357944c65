/*
 * Installs window keys on a small window with a text field and a button, sends key clicks to the
 * focused field and counts close requests and button presses. Each window gets its keys first, is
 * then shown and must become active before a key is sent; where the platform gives no focus, the
 * test is skipped.
 */
#include "platform/appkit/WindowKeys.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// A window that counts the requests to close it and may refuse them, as a window with unsaved
// work does.
class Window : public QWidget {
 public:
  Window() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field = new QLineEdit);
    layout->addWidget(button = new QPushButton(QStringLiteral("OK")));
    QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
  }
  // Hides QWidget::show, which is not virtual, and returns whether the window became active. The
  // field takes the focus, so the keys have to work from inside a text field.
  bool show() {
    QWidget::show();
    activateWindow();
    field->setFocus();
    return QTest::qWaitForWindowActive(this);
  }
  QLineEdit* field;
  QPushButton* button;
  int presses = 0;
  int closeRequests = 0;
  bool refuse = false;

 protected:
  // A close event arrives accepted, so only ignore() keeps the window open; the request is counted
  // either way.
  void closeEvent(QCloseEvent* event) override {
    ++closeRequests;
    if (refuse) event->ignore();
  }
};

TEST(WindowKeys, EachKeyDoesWhatItWasGivenAndNothingElse) {
  const struct {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*install)(Window&);
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int closeRequests;
    int presses;
  } cases[] = {
      {"Ctrl+W closes", [](Window& w) { WindowKeys::closeOnCtrlW(w); }, Qt::Key_W, Qt::ControlModifier, 1, 0},
      {"Escape closes", [](Window& w) { WindowKeys::closeOnEscape(w); }, Qt::Key_Escape, {}, 1, 0},
      {"Escape is not Ctrl+W", [](Window& w) { WindowKeys::closeOnCtrlW(w); }, Qt::Key_Escape, {}, 0, 0},
      {"W alone is typed", [](Window& w) { WindowKeys::closeOnCtrlW(w); }, Qt::Key_W, {}, 0, 0},
      {"Return presses the default button",
       [](Window& w) { WindowKeys::pressOnReturn(w, *w.button); }, Qt::Key_Return, {}, 0, 1},
      {"Enter presses it too", [](Window& w) { WindowKeys::pressOnReturn(w, *w.button); }, Qt::Key_Enter, {}, 0, 1},
      {"Return without a default button does nothing", [](Window& w) { WindowKeys::closeOnEscape(w); },
       Qt::Key_Return, {}, 0, 0},
  };
  for (const auto& c : cases) {
    // A new window for each row, so neither keys nor counts carry over from the last.
    Window window;
    c.install(window);
    if (!window.show()) GTEST_SKIP() << "the offscreen platform gave the window no focus";
    QTest::keyClick(window.field, c.key, c.modifiers);
    EXPECT_EQ(window.closeRequests, c.closeRequests) << c.what;
    EXPECT_EQ(window.presses, c.presses) << c.what;
  }
}

TEST(WindowKeys, AWindowThatRefusesToCloseStaysOpenAndADisabledDefaultIsNotPressed) {
  Window window;
  WindowKeys::closeOnCtrlW(window);
  WindowKeys::pressOnReturn(window, *window.button);
  // Installing the key also makes the button the window's default one.
  EXPECT_TRUE(window.button->isDefault());
  window.refuse = true;
  if (!window.show()) GTEST_SKIP() << "the offscreen platform gave the window no focus";
  QTest::keyClick(window.field, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(window.closeRequests, 1);
  EXPECT_TRUE(window.isVisible());
  // Disabled only after the key was installed, so the button's state has to be respected at the
  // moment of the press.
  window.button->setEnabled(false);
  QTest::keyClick(window.field, Qt::Key_Return);
  EXPECT_EQ(window.presses, 0);
}

}  // namespace
}  // namespace quillet
