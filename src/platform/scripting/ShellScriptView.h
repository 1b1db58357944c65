#pragma once

#include <QPlainTextEdit>

namespace quillet {

class ShellSyntaxHighlighter;

// The script editor: plain text in a fixed-width font, coloured as shell. Only the user's edits
// are announced; a script the program puts in is not an edit, and its undo history starts anew.
class ShellScriptView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ShellScriptView(QWidget* parent = nullptr);

  QString source() const { return toPlainText(); }
  void setSource(const QString& source);
  // Selects line `line` (counted from 1) and scrolls it into view; nothing for a line not there.
  void showErrorLine(int line);

 signals:
  void textDidChange();

 private:
  ShellSyntaxHighlighter* highlighter_;
  bool settingSource_ = false;
};

}  // namespace quillet
