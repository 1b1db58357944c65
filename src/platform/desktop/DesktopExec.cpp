/*
 * Turns the Exec line of a desktop entry into a program and an argument list. Parsing first undoes
 * the string escapes over the whole line, then walks the result once, building words from plain
 * text, quoted stretches and field codes. The lookup step runs that parser and replaces the
 * program word with the path of an executable file. Either step reports a refusal as an error text
 * with no command beside it.
 */
#include "platform/desktop/DesktopExec.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/desktop/ApplicationRegistry.h"

namespace quillet {
namespace {

// The escapes every string value of a desktop file may hold.
std::optional<QString> unescapeString(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (i + 1 == value.size()) return std::nullopt;
    const QChar e = value.at(++i);
    switch (e.unicode()) {
      case 's': out += QLatin1Char(' '); break;
      case 'n': out += QLatin1Char('\n'); break;
      case 't': out += QLatin1Char('\t'); break;
      case 'r': out += QLatin1Char('\r'); break;
      case '\\': out += QLatin1Char('\\'); break;
      // Left for the quoting rules below, which give these their meaning inside quotes.
      case '"': case '`': case '$': out += QLatin1Char('\\'); out += e; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// The space, the double quote and the percent sign are not listed because the parser handles them
// before it asks. Tab and newline are, so only a space separates words outside quotes.
bool isReserved(QChar c) {
  return QStringView(u"\t\n'\\><~|&;$*?#()`").contains(c);
}

}  // namespace

DesktopExec::Parsed DesktopExec::parse(const QString& exec, const QString& name, const QString& icon,
                                       const QString& desktopFile) {
  const auto fail = [](const QString& why) { return Parsed{std::nullopt, why}; };
  // A dollar in quotes may be written \$ or \\$: this pass leaves \$ for both, and the quote loop
  // below then yields a plain $.
  const auto text = unescapeString(exec);
  if (!text) return fail(QStringLiteral("the Exec line has an unknown escape"));
  QStringList words;
  QString word;
  // Kept apart from the word's text so that an empty argument survives: prog "" x gives three
  // words, the second one empty.
  bool inWord = false;
  for (qsizetype i = 0; i < text->size(); ++i) {
    const QChar c = text->at(i);
    if (c == QLatin1Char(' ')) {
      if (inWord) words << word;
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == QLatin1Char('"')) {
      // Ends on the closing quote without ending the word, so a"b c"d becomes the single word ab
      // cd. A percent sign in here is copied as it stands.
      for (++i;; ++i) {
        if (i >= text->size()) return fail(QStringLiteral("the Exec line has an unclosed quote"));
        const QChar q = text->at(i);
        if (q == QLatin1Char('"')) break;
        if (q == QLatin1Char('\\')) {
          if (i + 1 >= text->size()) return fail(QStringLiteral("the Exec line has an unclosed quote"));
          const QChar e = text->at(++i);
          if (!QStringView(u"\"`$\\").contains(e)) return fail(QStringLiteral("the Exec line has an unknown escape"));
          word += e;
          continue;
        }
        if (q == QLatin1Char('`') || q == QLatin1Char('$'))
          return fail(QStringLiteral("the Exec line has an unescaped ") + q + QStringLiteral(" in quotes"));
        word += q;
      }
      continue;
    }
    if (c == QLatin1Char('%')) {
      if (i + 1 >= text->size()) return fail(QStringLiteral("the Exec line ends in a lone %"));
      const QChar code = text->at(++i);
      switch (code.unicode()) {
        case '%': word += QLatin1Char('%'); break;
        // Started without files or URLs, and the deprecated codes stand for nothing.
        case 'f': case 'F': case 'u': case 'U': case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;
        // The name joins the current word unsplit, so "Text Editor" stays one argument. An empty
        // name still leaves an empty argument, since %c is not among the codes dropped below.
        case 'c': word += name; break;
        case 'k': word += desktopFile; break;
        case 'i':
          // A word of its own: "--icon" and the icon, or nothing without one.
          if (!word.isEmpty()) return fail(QStringLiteral("the Exec line has %i inside a word"));
          if (!icon.isEmpty()) words << QStringLiteral("--icon") << icon;
          inWord = false;
          break;
        default: return fail(QStringLiteral("the Exec line has an unknown field code %") + code);
      }
      // A word that held only a field code for files is dropped, not passed on empty.
      if (word.isEmpty() && QStringView(u"fFuUdDnNvmi").contains(code)) inWord = false;
      continue;
    }
    if (isReserved(c)) return fail(QStringLiteral("the Exec line has an unquoted ") + c);
    word += c;
  }
  // The last word has no space after it to end it.
  if (inWord) words << word;
  if (words.isEmpty() || words.front().isEmpty()) return fail(QStringLiteral("the Exec line names no program"));
  Command command{words.front(), words.mid(1)};
  return {command, {}};
}

DesktopExec::Parsed DesktopExec::commandFor(const DesktopEntry& entry) {
  if (entry.exec.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("its desktop file has no Exec line")};
  Parsed parsed = parse(entry.exec, entry.name, entry.icon, entry.path);
  // The parser's own error goes back to the caller unchanged.
  if (!parsed.command) return parsed;
  const QString program = parsed.command->program;
  QString found;
  if (program.contains(QLatin1Char('/'))) {
    if (!QFileInfo(program).isAbsolute())
      return {std::nullopt, QStringLiteral("the Exec line names the program by a relative path: ") + program};
    const QFileInfo info(program);
    if (info.isFile() && info.isExecutable()) found = info.absoluteFilePath();
  } else {
    found = QStandardPaths::findExecutable(program);
  }
  // Covers both branches: a path that is no executable file, and a bare name not found in PATH.
  if (found.isEmpty()) return {std::nullopt, QStringLiteral("the program ") + program + QStringLiteral(" is not installed")};
  parsed.command->program = found;
  return parsed;
}

}  // namespace quillet
