/*
 * Highlights a six-line script in a plain QTextDocument and asks for the kind recorded at chosen
 * characters. The lines are picked for shell quoting rules: variables count inside double quotes
 * but not single ones, and a string may run on from one line to the next.
 */
#include "platform/scripting/ShellSyntaxHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

using Kind = ShellSyntaxHighlighter::Kind;

TEST(ShellSyntaxHighlighterTest, ColoursCommentsStringsVariablesAndKeywords) {
  QTextDocument document;
  ShellSyntaxHighlighter highlighter(&document);
  document.setPlainText(QStringLiteral(
      "if [ -n \"$QUILLET_APP_ID\" ]; then # a comment\n"  // 0
      "  echo 'it''s $NOT' ${HOME} $1 a#b\n"                // 1
      "fi\n"                                               // 2
      "echo \"two\n"                                       // 3
      "lines $x\" done_not notif\n"                        // 4
      "echo \\\"escaped\\\" \\$NOPE\n"));                  // 5
  // Called directly so that the kinds are in place before the checks, as no event loop runs here
  // to deliver a deferred pass.
  highlighter.rehighlight();
  struct Case {
    int line;
    const char* text;  // the first character of its first occurrence on the line is looked at
    Kind kind;
  } cases[] = {
      {0, "if", Kind::keyword},        {0, "then", Kind::keyword},     {0, "\"$QU", Kind::string},
      {0, "$QUILLET", Kind::variable}, {0, "# a", Kind::comment},      {0, "comment", Kind::comment},
      {0, "-n", Kind::plain},          {1, "echo", Kind::plain},       {1, "'it'", Kind::string},
      {1, "$NOT", Kind::string},       {1, "${HOME}", Kind::variable}, {1, "}", Kind::variable},
      {1, "$1", Kind::variable},       {1, "#b", Kind::plain},         {2, "fi", Kind::keyword},
      {4, "lines", Kind::string},      {4, "$x", Kind::variable},      {4, "done_not", Kind::plain},
      {4, "notif", Kind::plain},       {5, "escaped", Kind::plain},    {5, "$NOPE", Kind::plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    const QTextBlock block = document.findBlockByNumber(c.line);
    const int at = int(block.text().indexOf(QLatin1String(c.text)));
    ASSERT_GE(at, 0);
    EXPECT_EQ(int(ShellSyntaxHighlighter::kindAt(block, at)), int(c.kind));
  }
}

}  // namespace
}  // namespace quillet
