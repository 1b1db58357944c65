/*
 * Sets up a fixed-width, unwrapped editor with a highlighter on its document, passes text changes
 * on as textDidChange except while setSource replaces the text, and selects whole lines for error
 * reports.
 */
#include "platform/scripting/ShellScriptView.h"

#include <QFontDatabase>
#include <QTextBlock>

#include "platform/scripting/ShellSyntaxHighlighter.h"

namespace quillet {

ShellScriptView::ShellScriptView(QWidget* parent)
    : QPlainTextEdit(parent), highlighter_(new ShellSyntaxHighlighter(document())) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingSource_) emit textDidChange();
  });
}

void ShellScriptView::setSource(const QString& source) {
  // setPlainText emits textChanged before it returns, so the flag has to be up around the call.
  settingSource_ = true;
  setPlainText(source);
  settingSource_ = false;
}

void ShellScriptView::showErrorLine(int line) {
  const QTextBlock block = document()->findBlockByNumber(line - 1);
  if (line < 1 || !block.isValid()) return;
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace quillet
