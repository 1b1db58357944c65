#include "notewindow/TextProcessor.h"

#include <QTextBoundaryFinder>

#include "notewindow/ThemeManager.h"
#include "platform/log/Logger.h"
#include "platform/text/FontManager.h"
#include "store/PreferencesManager.h"

namespace quillet {
namespace {

constexpr TextRange kNotFound{TextProcessor::NSNotFound, 0};

bool isLineTerminator(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Calls `visit` with each user-perceived character of `s` until it answers false.
template <class Visit>
void forEachCharacter(const QString& s, Visit&& visit) {
  if (s.isEmpty()) return;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
  qsizetype start = 0;
  for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
    if (next > start && !visit(QStringView(s).mid(start, next - start))) return;
    start = next;
  }
}

bool isDigit(QStringView c) { return c.size() == 1 && c[0] >= u'0' && c[0] <= u'9'; }
bool isSpace(QStringView c) { return c.size() == 1 && c[0] == u' '; }
bool isNewline(QStringView c) { return c.size() == 1 && c[0] == u'\n'; }
bool isBullet(QStringView c) { return c.size() == 1 && c[0] == TextProcessor::kBullet; }

// Whether the code unit at `index` is a user-perceived character by itself (nothing combines with it).
bool standsAlone(const QString& s, int index) {
  if (index + 1 >= s.size()) return true;
  const QString around = s.mid(index, 3);  // a following surrogate pair stays whole
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around);
  finder.setPosition(1);
  return finder.isAtBoundary();
}

bool isSpaceAt(const QString& s, int index) {
  return index < s.size() && s.at(index) == QLatin1Char(' ') && standsAlone(s, index);
}

}  // namespace

TextProcessor::~TextProcessor() {
  if (textView_ && textView_->processor() == this) textView_->setProcessor(nullptr);
}

void TextProcessor::setTextView(CustomTextView* textView) {
  CustomTextView* previous = textView_;
  if (previous && previous != textView && previous->processor() == this) previous->setProcessor(nullptr);
  textView_ = textView;
  if (!textView) return;
  textView->setProcessor(this);
  const PreferencesManager& preferences = PreferencesManager::shared();
  textView->setTextFont(Font::named(preferences.defaultFontName(), preferences.defaultFontSize()));
  textView->setTextColor(ThemeManager::shared().currentTheme().textColor);
}

// ---- Builders

Font TextProcessor::boxFont(double size) {
  // Built by family; the PostScript name is what recognises a box later, so it is set even when the
  // font file is missing and another face stands in for drawing.
  Font font = Font::withFamily(QString::fromLatin1(kBoxFontFamily), size);
  font.family = QString::fromLatin1(kBoxFontFamily);
  font.postScriptName = QString::fromLatin1(kBoxFontPostScriptName);
  return font;
}

AttributedString TextProcessor::bulletStringWith(const TextAttributes& attributes, double) {
  return AttributedString(QString(QChar(kBullet)) + QLatin1Char(' '), attributes);
}

namespace {

AttributedString boxString(char16_t glyph, const std::optional<QColor>& color, double size,
                           const std::optional<TextAttributes>& spaceAttributes) {
  TextAttributes box;
  box.font = TextProcessor::boxFont(size);
  box.fontSizeNumber = size;
  box.foregroundColor = color;
  box.arrowCursor = true;
  AttributedString marker(QString(QChar(glyph)), box);
  marker.append(AttributedString(QStringLiteral(" "), spaceAttributes.value_or(TextAttributes{})));
  return marker;
}

}  // namespace

AttributedString TextProcessor::taskUncheckedStringWith(const TextAttributes& attributes, double size) {
  return boxString(kUncheckedBox, attributes.foregroundColor, size, attributes);
}

AttributedString TextProcessor::taskCheckedStringWith(const TextAttributes& attributes, double size) {
  return boxString(kCheckedBox, attributes.foregroundColor, size, attributes);
}

AttributedString TextProcessor::taskCheckedString(double size) {
  return boxString(kCheckedBox, std::nullopt, size, std::nullopt);
}

// ---- Queries

bool TextProcessor::isBoxGlyph(const AttributedString& text, int index, char16_t glyph) {
  if (index < 0 || index >= text.length() || text.string().at(index) != QChar(glyph)) return false;
  const TextAttributes& a = text.attributesAt(index);
  return a.font && a.font->postScriptName == QLatin1String(kBoxFontPostScriptName);
}

TextRange TextProcessor::rangeOfBox(const AttributedString& line, char16_t glyph) const {
  const int index = int(line.string().indexOf(QChar(glyph)));
  if (index < 0 || !isBoxGlyph(line, index, glyph)) return kNotFound;
  return {index, 1};
}

TextRange TextProcessor::rangeOfCheckedBox(const AttributedString& line) const { return rangeOfBox(line, kCheckedBox); }

TextRange TextProcessor::rangeOfUncheckedBox(const AttributedString& line) const {
  return rangeOfBox(line, kUncheckedBox);
}

bool TextProcessor::hasCheckBox(const AttributedString& line) const {
  return rangeOfCheckedBox(line).location != NSNotFound || rangeOfUncheckedBox(line).location != NSNotFound;
}

TextRange TextProcessor::rangeOfBullet(const AttributedString& line) const {
  TextRange found = kNotFound;
  int offset = 0;
  forEachCharacter(line.string(), [&](QStringView c) {
    if (isBullet(c)) {
      found = {offset, 1};
      return false;
    }
    offset += int(c.size());
    return true;
  });
  return found;
}

bool TextProcessor::hasBullet(const AttributedString& line) const { return rangeOfBullet(line).location != NSNotFound; }

TextRange TextProcessor::rangeOfLineNumber(const AttributedString& line) const {
  int digits = 0;
  forEachCharacter(line.string(), [&](QStringView c) {
    if (!isDigit(c)) return false;
    ++digits;
    return true;
  });
  return {0, digits};
}

AttributedString TextProcessor::lineNumber(const AttributedString& line) const {
  return line.substring(rangeOfLineNumber(line));
}

bool TextProcessor::hasLineNumber(const AttributedString& line) const {
  bool digit = false, space = false;
  forEachCharacter(line.string(), [&](QStringView c) {
    digit = digit || isDigit(c);
    space = space || isSpace(c);
    return !(digit && space);
  });
  return digit && space;
}

bool TextProcessor::hasOnlyLineNumber(const AttributedString& line) const {
  int digits = 0, spaces = 0, others = 0;
  forEachCharacter(line.string(), [&](QStringView c) {
    if (isNewline(c)) return true;
    if (isDigit(c)) ++digits;
    else if (isSpace(c)) ++spaces;
    else ++others;
    return others == 0;
  });
  return digits > 0 && spaces > 0 && others == 0;
}

bool TextProcessor::hasOnlyBullet(const AttributedString& line) const {
  int bullets = 0, spaces = 0, others = 0;
  forEachCharacter(line.string(), [&](QStringView c) {
    if (isNewline(c) || isDigit(c)) return true;
    if (isBullet(c)) ++bullets;
    else if (isSpace(c)) ++spaces;
    else ++others;
    return others == 0;
  });
  return bullets == 1 && spaces > 0 && others == 0;
}

TextProcessor::LineStart TextProcessor::markerAtStart(const AttributedString& line) {
  const QString& s = line.string();
  if (s.isEmpty()) return {};
  const QChar first = s.at(0);
  const int withSpace = isSpaceAt(s, 1) ? 2 : 1;
  if (first == QChar(kBullet) && standsAlone(s, 0)) return {Marker::Bullet, withSpace, 0};
  if (isBoxGlyph(line, 0, kUncheckedBox) && standsAlone(s, 0)) return {Marker::UncheckedBox, withSpace, 0};
  if (isBoxGlyph(line, 0, kCheckedBox) && standsAlone(s, 0)) return {Marker::CheckedBox, withSpace, 0};
  int digits = 0;
  while (digits < s.size() && s.at(digits) >= QLatin1Char('0') && s.at(digits) <= QLatin1Char('9') &&
         standsAlone(s, digits)) {
    ++digits;
  }
  if (digits > 0 && isSpaceAt(s, digits)) return {Marker::Number, digits + 1, digits};
  return {};
}

// ---- Formatting and list commands

void TextProcessor::toggleBold() {
  if (!textView_ || !textView_->typingAttributes().font) return;
  tag_ = textView_->typingAttributes().font->isBold() ? FontManager::UnboldFontMask : FontManager::BoldFontMask;
  textView_->changeFontTrait(tag_);
}

void TextProcessor::toggleItalic() {
  if (!textView_ || !textView_->typingAttributes().font) return;
  tag_ = textView_->typingAttributes().font->isItalic() ? FontManager::UnitalicFontMask : FontManager::ItalicFontMask;
  textView_->changeFontTrait(tag_);
}

void TextProcessor::toggleBulletList() { toggleLists(List::Bullet); }
void TextProcessor::toggleNumberedList() { toggleLists(List::Number); }
void TextProcessor::toggleTaskList() { toggleLists(List::Task); }

void TextProcessor::toggleBulletOverRange(TextRange range) { toggleOverRange(List::Bullet, range); }
void TextProcessor::toggleTaskListOverRange(TextRange range) { toggleOverRange(List::Task, range); }
void TextProcessor::toggleLineNumberOverRange(TextRange range) { toggleOverRange(List::Number, range); }

void TextProcessor::toggleBulletAtInsertionPoint() {
  if (textView_) toggleAt(List::Bullet, textView_->selectedRange().location);
}
void TextProcessor::toggleTaskListAtInsertionPoint() {
  if (textView_) toggleAt(List::Task, textView_->selectedRange().location);
}
void TextProcessor::toggleLineNumberAtInsertionPoint() {
  if (textView_) toggleAt(List::Number, textView_->selectedRange().location);
}

void TextProcessor::toggleLists(List list) {
  if (!textView_) return;
  // From the last range to the first, so that each change leaves the ranges before it where they were.
  const std::vector<TextRange> ranges = textView_->selectedRanges();
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (it->length > 0) {
      toggleOverRange(list, *it);
    } else {
      toggleAt(list, it->location);
    }
  }
}

void TextProcessor::toggleOverRange(List list, TextRange range) {
  if (!textView_ || range.length <= 0) return;
  const std::vector<AttributedString> lines = textView_->attributedSubstring(range).mutableLines();
  if (lines.empty()) return;
  AttributedString result;
  std::int64_t position = 0;
  for (AttributedString line : lines) {
    ++position;  // every line advances the count, also one whose number goes
    switch (list) {
      case List::Bullet: toggleBulletOnLine(line, result); break;
      case List::Task: toggleCheckboxOnLine(line, result); break;
      case List::Number:
        if (hasLineNumber(line)) {
          const LineStart start = markerAtStart(line);
          if (start.marker == Marker::Number) line.deleteCharacters({0, start.length});
        } else {
          line.insert(0, AttributedString(QString::number(position) + QLatin1Char(' ')));
        }
        result.append(line);
        break;
    }
  }
  edit(range, result);
}

void TextProcessor::toggleAt(List list, int location) {
  if (!textView_) return;
  const TextRange line = textView_->lineRangeForRange({location, 0});
  const AttributedString text = textView_->attributedSubstring(line);
  const Marker marker = markerAtStart(text).marker;
  switch (list) {
    case List::Bullet:
      if (marker == Marker::Bullet) removeBulletFromLine(line);
      else addBulletToLine(line);
      break;
    case List::Task:
      if (marker == Marker::UncheckedBox || marker == Marker::CheckedBox) removeCheckboxFromLine(line);
      else addCheckboxToLine(line);
      break;
    case List::Number:
      if (hasLineNumber(text)) removeLineNumberFromLine(line);
      else addLineNumberToLine(1, line);
      break;
  }
}

// ---- Per-line toggles

void TextProcessor::toggleBulletOnLine(AttributedString& line, AttributedString& result) const {
  toggleOnLine(line, result, {Marker::Bullet}, &TextProcessor::bulletStringWith);
}

void TextProcessor::toggleCheckboxOnLine(AttributedString& line, AttributedString& result) const {
  toggleOnLine(line, result, {Marker::UncheckedBox, Marker::CheckedBox}, &TextProcessor::taskUncheckedStringWith);
}

void TextProcessor::toggleOnLine(AttributedString& line, AttributedString& result, std::initializer_list<Marker> markers,
                                 AttributedString (*build)(const TextAttributes&, double)) {
  const LineStart start = markerAtStart(line);
  if (std::find(markers.begin(), markers.end(), start.marker) != markers.end()) {
    line.deleteCharacters({0, start.length});
    result.append(line);
    return;
  }
  if (line.isEmpty()) return;
  const TextAttributes first = line.attributesAt(0);
  if (first.font) line.insert(0, build(first, first.font->pointSize));
  result.append(line);
}

// ---- Edits at line starts

void TextProcessor::addBulletToLine(TextRange line) {
  if (!textView_) return;
  const TextAttributes& typing = textView_->typingAttributes();
  if (!typing.font) return;
  insertAtLineStart(line.location, bulletStringWith(typing, typing.font->pointSize));
}

void TextProcessor::addCheckboxToLine(TextRange line) {
  if (!textView_) return;
  const TextAttributes& typing = textView_->typingAttributes();
  if (!typing.font) return;
  insertAtLineStart(line.location, taskUncheckedStringWith(typing, typing.font->pointSize));
}

void TextProcessor::addLineNumberToLine(std::int64_t number, TextRange line) {
  if (!textView_) return;
  insertAtLineStart(line.location,
                    AttributedString(QString::number(number) + QLatin1Char(' '), textView_->typingAttributes()));
}

void TextProcessor::insertAtLineStart(int location, const AttributedString& marker) {
  edit({location, 0}, marker);
}

void TextProcessor::removeBulletFromLine(TextRange line) { removeMarker(line, {Marker::Bullet}); }

void TextProcessor::removeCheckboxFromLine(TextRange line) {
  removeMarker(line, {Marker::UncheckedBox, Marker::CheckedBox});
}

void TextProcessor::removeLineNumberFromLine(TextRange line) { removeMarker(line, {Marker::Number}); }

void TextProcessor::removeMarker(TextRange line, std::initializer_list<Marker> accepted) {
  if (!textView_) return;
  const TextRange whole = textView_->lineRangeForRange({line.location, 0});
  if (whole.location != line.location) {
    QLOG_DEBUG("no marker removed: {} is not the start of a line", line.location);
    return;
  }
  const LineStart start = markerAtStart(textView_->attributedSubstring(whole));
  if (std::find(accepted.begin(), accepted.end(), start.marker) == accepted.end()) return;
  edit({line.location, start.length}, AttributedString());
}

// ---- Clicks and Return

bool TextProcessor::shouldMoveInsertionPointForClick(std::int64_t index) {
  if (!textView_ || index < 0 || index >= textView_->length()) return true;
  const AttributedString character = textView_->attributedSubstring({int(index), 1});
  if (rangeOfUncheckedBox(character).location != NSNotFound) {
    checkCheckboxAt(index);
    return false;
  }
  if (rangeOfCheckedBox(character).location != NSNotFound) {
    uncheckCheckboxAt(index);
    return false;
  }
  return true;
}

void TextProcessor::checkCheckboxAt(std::int64_t index) { replaceBox(index, true); }

void TextProcessor::uncheckCheckboxAt(std::int64_t index) { replaceBox(index, false); }

void TextProcessor::replaceBox(std::int64_t index, bool checked) {
  if (!textView_ || index < 0 || index >= textView_->length()) return;
  const int at = int(index);
  const int available = std::min(2, textView_->length() - at);
  const AttributedString current = textView_->attributedSubstring({at, available});
  if (!isBoxGlyph(current, 0, checked ? kUncheckedBox : kCheckedBox)) {
    QLOG_DEBUG("no {} box at {}", checked ? "unchecked" : "checked", index);
    return;
  }
  const double size = current.attributesAt(0).font->pointSize;
  const TextAttributes& typing = textView_->typingAttributes();
  AttributedString marker = checked ? taskCheckedStringWith(typing, size) : taskUncheckedStringWith(typing, size);
  // The space goes with the glyph only when there is one: the replacement stays inside the text
  // and takes nothing else with it.
  const int covered = isSpaceAt(current.string(), 1) ? 2 : 1;
  if (covered == 1) marker = marker.substring({0, 1});
  edit({at, covered}, marker);
}

void TextProcessor::newLineEntered() {
  if (!textView_) return;
  const int insertion = textView_->selectedRange().location;
  if (insertion <= 0) return;
  // Only the line just ended is read: the one that holds the character before the caret, up to it.
  const int lineStart = textView_->lineRangeForRange({insertion - 1, 0}).location;
  const AttributedString line = textView_->attributedSubstring({lineStart, insertion - lineStart});
  const LineStart start = markerAtStart(line);
  // "Only its marker": exactly the whole marker at the line's start and the line end, nothing else.
  const auto onlyMarker = [&](std::initializer_list<Marker> markers) {
    return std::find(markers.begin(), markers.end(), start.marker) != markers.end() &&
           line.length() == start.length + 1 && isLineTerminator(line.string().back());
  };
  const TextRange endedLine{lineStart, line.length()};
  // Boxes and bullets count wherever they stand in the line, so that a list begun in the middle of a
  // line (a list command on a selection that starts there) goes on; a number counts only at the start.
  if (hasCheckBox(line)) {
    if (onlyMarker({Marker::UncheckedBox, Marker::CheckedBox}) && start.length == 2) removeCheckboxFromLine(endedLine);
    else toggleAt(List::Task, insertion);
    return;
  }
  if (start.marker == Marker::Number) {
    bool ok = false;
    const std::int64_t number = line.string().left(start.digits).toLongLong(&ok);
    if (!ok) return;  // more digits than a 64-bit number holds
    if (onlyMarker({Marker::Number})) removeLineNumberFromLine(endedLine);
    else if (number < INT64_MAX) addLineNumberToLine(number + 1, {insertion, 0});
    return;
  }
  if (hasBullet(line)) {
    if (onlyMarker({Marker::Bullet}) && start.length == 2) removeBulletFromLine(endedLine);
    else toggleAt(List::Bullet, insertion);
  }
}

bool TextProcessor::edit(TextRange range, const AttributedString& replacement) {
  if (!textView_ || !textView_->shouldChangeTextInRange(range, replacement.string())) return false;
  textView_->beginEditing();
  textView_->replaceCharactersInRange(range, replacement);
  textView_->endEditing();
  textView_->didChangeText();
  return true;
}

}  // namespace quillet
