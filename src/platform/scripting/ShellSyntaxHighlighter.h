#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace quillet {

// Colours a POSIX shell script as it is typed: comments, quoted strings (also over several
// lines), variables (also inside double quotes) and the shell's reserved words.
class ShellSyntaxHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  enum class Kind { plain, comment, string, variable, keyword };

  explicit ShellSyntaxHighlighter(QTextDocument* document);

  static QTextCharFormat formatFor(Kind kind);
  // What the highlighter made of the character at `position` of `block`.
  static Kind kindAt(const QTextBlock& block, int position);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace quillet
