/*
 * Scans shell text one line at a time, left to right, and gives the stretches it recognises a
 * colour format. Between lines only the block state is carried, which says whether a line ended
 * inside a quoted string and of which sort. Each format also holds its kind as a property, so
 * kindAt can read back from a block's layout what highlightBlock decided there.
 */
#include "platform/scripting/ShellSyntaxHighlighter.h"

#include <QSet>
#include <QTextBlock>
#include <QTextLayout>

namespace quillet {
namespace {

// What a line ends inside of, carried to the next line.
enum State { normal = 0, inDoubleQuotes = 1, inSingleQuotes = 2 };

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
// A word or a comment starts only where a new word can: at the line's start or after these.
bool startsWord(const QString& text, int i) {
  // The test for 0 comes first because text[i - 1] needs a character before it. The # in "a#b"
  // starts no comment, the one in "a;#b" does.
  return i == 0 || text[i - 1].isSpace() || QStringLiteral(";&|()<>").contains(text[i - 1]);
}

const QSet<QString>& keywords() {
  // Built once, at the first call, since highlightBlock looks words up on every pass.
  static const QSet<QString> words{
      QStringLiteral("if"),     QStringLiteral("then"),     QStringLiteral("else"),   QStringLiteral("elif"),
      QStringLiteral("fi"),     QStringLiteral("case"),     QStringLiteral("esac"),   QStringLiteral("for"),
      QStringLiteral("while"),  QStringLiteral("until"),    QStringLiteral("do"),     QStringLiteral("done"),
      QStringLiteral("in"),     QStringLiteral("function"), QStringLiteral("return"), QStringLiteral("break"),
      QStringLiteral("continue"), QStringLiteral("exit"),   QStringLiteral("local"),  QStringLiteral("export"),
      QStringLiteral("readonly"), QStringLiteral("set"),    QStringLiteral("unset"),  QStringLiteral("shift"),
      QStringLiteral("trap"),   QStringLiteral("exec"),     QStringLiteral("eval")};
  return words;
}

// The length of the variable reference at `i` ("$name", "${…}", "$1", "$?"), 0 when there is none.
int variableLength(const QString& text, int i) {
  // A $ that ends the line refers to nothing.
  if (i + 1 >= text.size()) return 0;
  const QChar next = text[i + 1];
  if (next == QLatin1Char('{')) {
    const int close = text.indexOf(QLatin1Char('}'), i + 2);
    // In "${ab}" the brace closes at 4, which gives 5 characters; without a closing brace the rest
    // of the line counts.
    return close < 0 ? int(text.size()) - i : close - i + 1;
  }
  if (isNameStart(next)) {
    int end = i + 2;
    while (end < text.size() && isNameChar(text[end])) ++end;
    return end - i;
  }
  // One digit only: "$12" is $1 followed by an ordinary 2, as the shell reads it.
  if (next.isDigit() || QStringLiteral("@*#?$!-").contains(next)) return 2;
  return 0;
}

}  // namespace

ShellSyntaxHighlighter::ShellSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat ShellSyntaxHighlighter::formatFor(Kind kind) {
  QTextCharFormat format;
  // The kind travels with the format, so that kindAt need not compare colours.
  format.setProperty(QTextFormat::UserProperty, int(kind));
  switch (kind) {
    case Kind::plain:
      break;
    case Kind::comment:
      format.setForeground(QColor(0x6a, 0x73, 0x7d));
      format.setFontItalic(true);
      break;
    case Kind::string:
      format.setForeground(QColor(0xc4, 0x1a, 0x16));
      break;
    case Kind::variable:
      format.setForeground(QColor(0x1c, 0x00, 0xcf));
      break;
    case Kind::keyword:
      format.setForeground(QColor(0xaa, 0x0d, 0x91));
      format.setFontWeight(QFont::Bold);
      break;
  }
  return format;
}

ShellSyntaxHighlighter::Kind ShellSyntaxHighlighter::kindAt(const QTextBlock& block, int position) {
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (position >= range.start && position < range.start + range.length) {
      return Kind(range.format.property(QTextFormat::UserProperty).toInt());
    }
  }
  // Characters that got no format have no range in the layout.
  return Kind::plain;
}

// For echo "a $b" the quote at 5 is coloured and the state becomes inDoubleQuotes. The first call
// of quoted marks 6 to 7 as string and 8 to 9 as variable, then returns false; the second finds
// the closing quote at 10 and returns true, which sets the state back to normal.
void ShellSyntaxHighlighter::highlightBlock(const QString& text) {
  const int length = int(text.size());
  // Qt reports -1 when no earlier line has left a state, as for the first line.
  int state = previousBlockState() < 0 ? normal : previousBlockState();
  int i = 0;
  // Runs to the closing quote (or the line's end, which the next line continues), marking
  // variables inside double quotes.
  const auto quoted = [&](QChar quote, Kind kindInside) {
    const int start = i;
    while (i < length && text[i] != quote) {
      if (quote == QLatin1Char('"') && text[i] == QLatin1Char('\\')) {
        // An escaped quote does not close the string. A backslash at the line's end takes i one
        // past length, hence the std::min below.
        i += 2;
        continue;
      }
      if (quote == QLatin1Char('"') && text[i] == QLatin1Char('$')) {
        if (const int n = variableLength(text, i)) {
          setFormat(start, i - start, formatFor(Kind::string));
          setFormat(i, n, formatFor(kindInside));
          i += n;
          return false;  // the caller goes on inside the string
        }
      }
      ++i;
    }
    const bool closed = i < length;
    if (closed) ++i;
    setFormat(start, std::min(i, length) - start, formatFor(Kind::string));
    return closed;
  };
  while (i < length) {
    if (state == inDoubleQuotes || state == inSingleQuotes) {
      const QChar quote = state == inDoubleQuotes ? QLatin1Char('"') : QLatin1Char('\'');
      // False leaves the state as it is, so the next pass resumes inside the string, or the next
      // line does.
      if (quoted(quote, Kind::variable)) state = normal;
      continue;
    }
    const QChar c = text[i];
    if (c == QLatin1Char('\\')) {
      // Skips the escaped character too, so that \" opens no string.
      i += 2;
    } else if (c == QLatin1Char('#') && startsWord(text, i)) {
      setFormat(i, length - i, formatFor(Kind::comment));
      i = length;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      // Coloured and stepped over here, as quoted would take the opening quote for the closing
      // one.
      setFormat(i, 1, formatFor(Kind::string));
      ++i;
      state = c == QLatin1Char('"') ? inDoubleQuotes : inSingleQuotes;
    } else if (c == QLatin1Char('$') && variableLength(text, i) > 0) {
      const int n = variableLength(text, i);
      setFormat(i, n, formatFor(Kind::variable));
      i += n;
    } else if (isNameStart(c) && startsWord(text, i)) {
      int end = i + 1;
      while (end < length && isNameChar(text[end])) ++end;
      if (keywords().contains(text.mid(i, end - i))) setFormat(i, end - i, formatFor(Kind::keyword));
      i = end;
    } else {
      ++i;
    }
  }
  // When this value differs from the line's former one, Qt highlights the next line as well, so an
  // opened quote spreads downwards.
  setCurrentBlockState(state);
}

}  // namespace quillet
