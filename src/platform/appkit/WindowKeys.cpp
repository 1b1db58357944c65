/*
 * Binds keys to a window through QShortcut objects that the window owns, so they go when it does;
 * binding the same key twice in one window makes it ambiguous, and Qt then no longer emits
 * activated.
 */
#include "platform/appkit/WindowKeys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace quillet {
namespace {

void onKey(QWidget& window, const QKeySequence& key, void (*action)(QWidget&)) {
  auto* shortcut = new QShortcut(key, &window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, &window, [&window, action] { action(window); });
}

void closeWindow(QWidget& window) { window.close(); }

}  // namespace

void WindowKeys::closeOnCtrlW(QWidget& window) { onKey(window, QKeySequence(Qt::CTRL | Qt::Key_W), &closeWindow); }

void WindowKeys::closeOnEscape(QWidget& window) { onKey(window, QKeySequence(Qt::Key_Escape), &closeWindow); }

void WindowKeys::pressOnReturn(QWidget& window, QAbstractButton& button) {
  // Outside a dialog a push button's default mark is only drawn; the keys are ours to give it.
  if (auto* push = qobject_cast<QPushButton*>(&button)) push->setDefault(true);
  // Qt gives the main Return key and the keypad's Enter separate codes, so each needs its own
  // shortcut.
  for (const QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(key, &window);
    shortcut->setContext(Qt::WindowShortcut);
    // With the button as context object, destroying it before the window ends the connection, so
    // the captured reference is never used afterwards.
    QObject::connect(shortcut, &QShortcut::activated, &button, [&button] {
      // click() itself ignores a disabled button but would still press a hidden one.
      if (button.isEnabled() && button.isVisible()) button.click();
    });
  }
}

}  // namespace quillet
