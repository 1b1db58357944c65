/*
 * Lets a QTextEdit be read and edited as attributed text with character ranges, several selections
 * and typing attributes. Input events open a UserEvent; onContentsChange then only notes Qt's
 * edits, and they are reported together when the event ends. Edits made by code run with quiet_
 * raised, through beginEditing and endEditing or withoutUndo, so onContentsChange skips them and a
 * caller that wants them announced calls didChangeText itself. Clicks and new lines are offered to
 * the processor when there is one. Text passes between the document and AttributedString through
 * TextDocumentBridge.
 */
#include "notewindow/CustomTextView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "notewindow/TextDocumentBridge.h"
#include "notewindow/TextProcessor.h"
#include "platform/log/Logger.h"
#include "platform/text/FontManager.h"

namespace quillet {
namespace {

// Covers the breaks QTextDocument stores itself, U+2029 between paragraphs and U+2028 inside one,
// as well as LF, CR and NEL.
bool isLineTerminator(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Where a selection goes when `edited` is replaced by `newLength` characters: a selection that was
// exactly the edited range covers the replacement; a caret at an insertion point moves past the
// inserted text, as the caret does when the user types.
TextRange adjusted(TextRange selection, TextRange edited, int newLength) {
  // With {4, 5} replaced by one character, delta is -4: a selection {10, 3} behind the edit
  // becomes {6, 3}, and {2, 4}, which reaches into it, becomes {2, 3}.
  const int delta = newLength - edited.length;
  if (selection.length > 0 && selection == edited) return {edited.location, newLength};
  const auto mapStart = [&](int p) {
    if (p < edited.location) return p;
    // Text inserted right at the start of a selection joins it: {4, 2} with three characters
    // inserted at 4 becomes {4, 5}.
    if (selection.length > 0 && p == edited.location) return p;
    if (edited.length > 0 && p == edited.location) return p;
    if (p >= edited.end()) return p + delta;
    return std::min(p, edited.location + newLength);
  };
  const auto mapEnd = [&](int p) {
    // Text inserted right at the end of a selection stays outside it, since an end equal to the
    // edit's start does not move.
    if (p <= edited.location) return p;
    if (p >= edited.end()) return p + delta;
    return std::min(p, edited.location + newLength);
  };
  if (selection.length == 0) {
    const int p = mapStart(selection.location);
    return {p, 0};
  }
  const int start = mapStart(selection.location);
  const int end = std::max(start, mapEnd(selection.end()));
  return {start, end - start};
}

// Pasted text must not bring the marks of a task box or a link along from the caret's attributes.
TextAttributes pasteBase(TextAttributes a) {
  a.arrowCursor.reset();
  a.fontSizeNumber.reset();
  a.link.reset();
  a.attachment.reset();
  return a;
}

}  // namespace

// Marks the span of one input event. Scopes may nest, and only the outermost one reports. The flag
// is cleared before didChangeText runs, so a slot that opens a scope of its own does not report
// the same change again.
class CustomTextView::UserEvent {
 public:
  explicit UserEvent(CustomTextView& view) : view_(view) { ++view_.userEventDepth_; }
  ~UserEvent() {
    if (--view_.userEventDepth_ == 0 && view_.pendingUserChange_) {
      view_.pendingUserChange_ = false;
      view_.didChangeText();
    }
  }
  UserEvent(const UserEvent&) = delete;
  UserEvent& operator=(const UserEvent&) = delete;

 private:
  CustomTextView& view_;
};

CustomTextView::CustomTextView(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
  // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could not
  // switch the pointer on hover.
  viewport()->setMouseTracking(true);
  // Tied to the document present now; after a setDocument call, changes in the new document would
  // not be heard here.
  connect(document(), &QTextDocument::contentsChange, this, &CustomTextView::onContentsChange);
  // One move can raise both signals, so onSelectionMoved has to tolerate running twice.
  connect(this, &QTextEdit::cursorPositionChanged, this, &CustomTextView::onSelectionMoved);
  connect(this, &QTextEdit::selectionChanged, this, &CustomTextView::onSelectionMoved);
}

CustomTextView::~CustomTextView() {
  // The processor outlives views in some set-ups; it must not keep reaching for this one.
  if (processor_ && processor_->textView() == this) processor_->setTextView(nullptr);
}

// characterCount includes the final paragraph separator that a QTextDocument has even when empty,
// so an empty text gives 0 here.
int CustomTextView::length() const { return document()->characterCount() - 1; }

QString CustomTextView::string() const { return attributedString().string(); }

AttributedString CustomTextView::attributedString() const {
  return TextDocumentBridge::read(*document(), {0, length()});
}

AttributedString CustomTextView::attributedSubstring(TextRange range) const {
  return TextDocumentBridge::read(*document(), range);
}

TextAttributes CustomTextView::attributesAt(int index) const {
  // The position behind the last character has no attributes of its own and gets an empty set as
  // well.
  if (index < 0 || index >= length()) return {};
  const AttributedString one = attributedSubstring({index, 1});
  return one.isEmpty() ? TextAttributes{} : one.attributesAt(0);
}

// Widens a range to whole lines, including the last line's terminator. In a text of "ab", a break
// and "cd", the caret range {1, 0} gives {0, 3}, and so does {0, 3}, whose last character is
// already the break. {4, 0} gives {3, 2}, because the last line has no terminator to add.
TextRange CustomTextView::lineRangeForRange(TextRange range) const {
  const QTextDocument& doc = *document();
  const int n = length();
  const int from = std::clamp(range.location, 0, n);
  const int to = std::clamp(range.end(), from, n);
  // A paragraph may hold line separators of its own; a line ends at them too.
  const QTextBlock first = doc.findBlock(from);
  const QString firstText = first.text();
  int start = from;
  while (start > first.position() && !isLineTerminator(firstText.at(start - 1 - first.position()))) --start;
  // A range whose last character ends a line does not reach into the next one.
  if (to > from && isLineTerminator(doc.characterAt(to - 1))) return {start, to - start};
  const QTextBlock last = doc.findBlock(to);
  const QString lastText = last.text();
  int end = to;
  while (end - last.position() < lastText.size() && !isLineTerminator(lastText.at(end - last.position()))) ++end;
  if (end < n) ++end;  // the terminator: a separator inside the paragraph or the paragraph break
  return {start, end - start};
}

// Replaces the whole text and starts a new undo history. The block formats are reset after the
// removal because the one block that remains would otherwise pass its old formats on to the new
// text. No textDidChange goes out for the write, as quiet_ is raised.
void CustomTextView::setAttributedString(const AttributedString& text) {
  withoutUndo([&] {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.setBlockFormat(QTextBlockFormat());
    TextDocumentBridge::write(cursor, text, linkTextColor_);
    TextDocumentBridge::applyParagraphStyles(*document(), 0, length());
  });
  setSelectedRange({0, 0});
  updateTypingAttributesFromSelection();
}

bool CustomTextView::shouldChangeTextInRange(TextRange range, const std::optional<QString>&) const {
  if (!isEditable()) return false;
  if (range.location < 0 || range.length < 0 || range.end() > length()) {
    QLOG_ERROR("refusing a change of {{{}, {}}} in a text of length {}", range.location, range.length, length());
    return false;
  }
  return true;
}

// Calls nest and must be paired with endEditing. Only the outermost one saves the scroll position,
// raises quiet_ and opens the edit block, which makes everything up to the matching call a single
// undo step.
void CustomTextView::beginEditing() {
  if (editingDepth_++ > 0) return;
  scrollBeforeEditing_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  ++quiet_;
  editCursor_ = QTextCursor(document());
  editCursor_.beginEditBlock();
}

void CustomTextView::endEditing() {
  if (editingDepth_ == 0) {
    QLOG_ERROR("endEditing without beginEditing");
    return;
  }
  if (--editingDepth_ > 0) return;
  // Closing the outermost block makes the document emit contentsChange, so quiet_ must still be
  // raised at this point.
  editCursor_.endEditBlock();
  editCursor_ = QTextCursor();
  --quiet_;
  // Replacing lines the view's selection spans makes the text edit jump to the top; an edit in
  // place (a list command over the selection) leaves the view where the user had it.
  horizontalScrollBar()->setValue(scrollBeforeEditing_.x());
  verticalScrollBar()->setValue(scrollBeforeEditing_.y());
  ensureCursorVisible();
}

// Works alone or inside an open beginEditing, whose cursor it shares. It does not announce the
// change; that is left to the caller.
void CustomTextView::replaceCharactersInRange(TextRange range, const AttributedString& replacement) {
  if (range.location < 0 || range.length < 0 || range.end() > length()) {
    QLOG_ERROR("replacement of {{{}, {}}} outside text of length {}", range.location, range.length, length());
    return;
  }
  // Taken before the edit, because Qt moves the view's cursor as the text changes.
  const std::vector<TextRange> before = selectedRanges();
  beginEditing();
  editCursor_.setPosition(range.location);
  editCursor_.setPosition(range.end(), QTextCursor::KeepAnchor);
  const int inserted = TextDocumentBridge::write(editCursor_, replacement, linkTextColor_);
  TextDocumentBridge::applyParagraphStyles(*document(), range.location, range.location + inserted);
  endEditing();
  std::vector<TextRange> after;
  after.reserve(before.size());
  for (const TextRange& r : before) after.push_back(adjusted(r, range, inserted));
  setSelectedRanges(after);
}

void CustomTextView::didChangeText() { emit textDidChange(); }

void CustomTextView::setTypingAttributes(const TextAttributes& attributes) {
  // Caret moves come through here often; the early return keeps the signal for real changes.
  if (attributes == typingAttributes_) return;
  typingAttributes_ = attributes;
  emit typingAttributesDidChange();
}

void CustomTextView::setTextFont(const Font& font) {
  setAttributeOfWholeText([&](TextAttributes& a) { a.font = font; });
}

void CustomTextView::setLinkTextColor(const std::optional<QColor>& color) {
  if (color == linkTextColor_) return;
  linkTextColor_ = color;
  // Redraw the linked text with the new display colour; the stored attributes do not change.
  const AttributedString current = attributedString();
  withoutUndo([&] {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const auto& run : current.runs()) {
      if (!run.attributes.link) continue;
      // The runs were read from the start of the text, so their ranges serve as document positions
      // directly.
      cursor.setPosition(run.range.location);
      cursor.setPosition(run.range.end(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(TextDocumentBridge::charFormat(run.attributes, linkTextColor_));
    }
    cursor.endEditBlock();
  });
}

void CustomTextView::setTextColor(const QColor& color) {
  setAttributeOfWholeText([&](TextAttributes& a) { a.foregroundColor = color; });
}

// The typing attributes change along with the characters, so an empty text, which has no run to
// carry a font or colour, still takes it for what is typed next.
void CustomTextView::setAttributeOfWholeText(const std::function<void(TextAttributes&)>& set) {
  TextAttributes typing = typingAttributes_;
  set(typing);
  withoutUndo([&] {
    transformAttributes({0, length()}, [&](const TextAttributes& a) {
      TextAttributes changed = a;
      set(changed);
      return changed;
    });
  });
  setTypingAttributes(typing);
}

template <class Change>
void CustomTextView::withoutUndo(Change&& change) {
  // Switching undo recording off clears the document's undo stack, so steps made before this call
  // can no longer be undone. The raised quiet_ keeps the change from being reported as an edit.
  ++quiet_;
  document()->setUndoRedoEnabled(false);
  change();
  document()->setUndoRedoEnabled(true);
  --quiet_;
}

void CustomTextView::transformAttributes(TextRange range,
                                         const std::function<TextAttributes(const TextAttributes&)>& transform) {
  // The runs are read once before the loop; setting formats moves no characters, so their
  // positions stay valid. They are relative to `range`, hence the added location: a run {2, 3}
  // within {10, 8} is selected from 12 to 15. Runs that the transform leaves equal are not
  // touched.
  if (range.length <= 0) return;
  const AttributedString current = attributedSubstring(range);
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (const auto& run : current.runs()) {
    const TextAttributes changed = transform(run.attributes);
    if (changed == run.attributes) continue;
    cursor.setPosition(range.location + run.range.location);
    cursor.setPosition(range.location + run.range.end(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(TextDocumentBridge::charFormat(changed, linkTextColor_));
  }
  cursor.endEditBlock();
}

TextRange CustomTextView::selectedRange() const {
  const QTextCursor cursor = textCursor();
  // selectionStart and selectionEnd are ordered, so a selection dragged backwards has a positive
  // length too.
  return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Qt's cursor holds one range and extraSelections_ the others; they are merged here in text order.
std::vector<TextRange> CustomTextView::selectedRanges() const {
  std::vector<TextRange> ranges{selectedRange()};
  ranges.insert(ranges.end(), extraSelections_.begin(), extraSelections_.end());
  std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
  return ranges;
}

void CustomTextView::setSelectedRange(TextRange range) { setSelectedRanges({range}); }

// The first range becomes Qt's real selection, and the others are drawn as extra selections.
// Ranges are clamped to the text: with a length of 10, {8, 5} becomes {8, 2} and {20, 3} an empty
// range at 10. An empty list puts the caret at 0.
void CustomTextView::setSelectedRanges(const std::vector<TextRange>& ranges) {
  const int n = length();
  std::vector<TextRange> valid;
  for (TextRange r : ranges) {
    const int start = std::clamp(r.location, 0, n);
    const int end = std::clamp(r.end(), start, n);
    valid.push_back({start, end - start});
  }
  if (valid.empty()) valid.push_back({0, 0});
  // Keeps onSelectionMoved from dropping the extra ranges and emitting while the cursor is being
  // set; the signal follows at the end, when all ranges are in place.
  movingSelection_ = true;
  QTextCursor cursor = textCursor();
  cursor.setPosition(valid.front().location);
  cursor.setPosition(valid.front().end(), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  movingSelection_ = false;
  showSelections({valid.begin() + 1, valid.end()});
  updateTypingAttributesFromSelection();
  emit selectionDidChange();
}

void CustomTextView::showSelections(const std::vector<TextRange>& ranges) {
  // These are plain numbers that do not follow edits, which is why replaceCharactersInRange
  // computes them anew.
  extraSelections_ = ranges;
  QList<QTextEdit::ExtraSelection> shown;
  for (const TextRange& r : ranges) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(r.location);
    selection.cursor.setPosition(r.end(), QTextCursor::KeepAnchor);
    selection.format.setBackground(palette().highlight());
    selection.format.setForeground(palette().highlightedText());
    shown.append(selection);
  }
  setExtraSelections(shown);
}

void CustomTextView::onSelectionMoved() {
  // Our own changes move the caret as they go and set the selection when they are done.
  if (movingSelection_ || quiet_ > 0) return;
  // A move that did not come from setSelectedRanges leaves a single selection, so the extra ranges
  // go.
  if (!extraSelections_.empty()) showSelections({});
  updateTypingAttributesFromSelection();
  emit selectionDidChange();
}

// A caret takes the attributes of the character before it, so typing continues the text on its
// left: at 5 it reads index 4, and at 0 it reads index 0. A selection takes those of its first
// character. An empty text offers nothing to read, and the current typing attributes stay.
void CustomTextView::updateTypingAttributesFromSelection() {
  if (length() == 0) return;
  const TextRange selection = selectedRange();
  int index = selection.length > 0 ? selection.location : selection.location - 1;
  if (index < 0) index = 0;
  setTypingAttributes(attributesAt(std::min(index, length() - 1)));
}

void CustomTextView::applyTypingFormatToCaret() {
  // With a selection, setCurrentCharFormat would reformat the selected text, so only a bare caret
  // gets the typing format.
  if (!textCursor().hasSelection()) setCurrentCharFormat(TextDocumentBridge::charFormat(typingAttributes_, linkTextColor_));
}

// Inside an input event a change is only noted, for UserEvent to report at its end; outside one,
// as after an undo called by code, it is reported at once.
void CustomTextView::onContentsChange(int, int removed, int added) {
  if (quiet_ > 0 || (removed == 0 && added == 0)) return;
  if (userEventDepth_ > 0) {
    pendingUserChange_ = true;
  } else {
    didChangeText();
  }
}

// With a bare caret only the font for the next typed text changes, and nothing happens if no font
// is known. With a selection, each run converts its own font, and runs without one are left alone.
void CustomTextView::changeFontTrait(std::uint64_t traitMask) {
  const TextRange selection = selectedRange();
  if (selection.length == 0) {
    if (!typingAttributes_.font) return;
    TextAttributes typing = typingAttributes_;
    typing.font = FontManager::convertFont(*typing.font, traitMask);
    setTypingAttributes(typing);
    return;
  }
  if (!shouldChangeTextInRange(selection, std::nullopt)) return;
  beginEditing();
  transformAttributes(selection, [&](const TextAttributes& a) {
    if (!a.font) return a;
    TextAttributes changed = a;
    changed.font = FontManager::convertFont(*a.font, traitMask);
    return changed;
  });
  endEditing();
  // onContentsChange skipped the edit because quiet_ was raised, so it is announced here.
  didChangeText();
  updateTypingAttributesFromSelection();
}

int CustomTextView::characterIndexForInsertionAtPoint(const QPoint& point) const {
  return cursorForPosition(point).position();
}

// Measures between the caret positions before and after the character: carets at 40 and 52 give a
// width of 12. When the second caret is on another line, the rectangle runs to the viewport's
// right edge. It is at least one pixel wide.
QRect CustomTextView::characterRect(int index) const {
  if (index < 0 || index >= length()) return {};
  QTextCursor cursor(document());
  cursor.setPosition(index);
  const QRect before = cursorRect(cursor);
  cursor.setPosition(index + 1);
  const QRect after = cursorRect(cursor);
  const int right = after.top() == before.top() ? after.left() : viewport()->width();
  return QRect(before.left(), before.top(), std::max(1, right - before.left()), before.height());
}

Qt::CursorShape CustomTextView::cursorShapeAt(const QPoint& point) const {
  const int insertion = characterIndexForInsertionAtPoint(point);
  // The nearest insertion point may lie on either side of the character under the pointer, so both
  // neighbours are tested against their rectangles.
  for (int index : {insertion - 1, insertion}) {
    if (index < 0 || index >= length() || !characterRect(index).contains(point)) continue;
    if (attributesAt(index).arrowCursor.value_or(false)) return Qt::ArrowCursor;
  }
  return Qt::IBeamCursor;
}

// The order matters: the caret and typing attributes are settled and textDidChange is sent before
// newLineEntered, so the processor is called on a text that already has the new line.
void CustomTextView::insertNewline() {
  if (!isEditable()) return;
  QTextCursor cursor = textCursor();
  // Keeps the insertion from also being noted as a pending user change; didChangeText below
  // reports it.
  ++quiet_;
  cursor.insertText(QStringLiteral("\n"), TextDocumentBridge::charFormat(typingAttributes_, linkTextColor_));
  --quiet_;
  setTextCursor(cursor);
  ensureCursorVisible();
  updateTypingAttributesFromSelection();
  emit selectionDidChange();
  didChangeText();
  if (processor_) processor_->newLineEntered();
}

void CustomTextView::moveToEndOfDocument() {
  setSelectedRange({length(), 0});
  ensureCursorVisible();
}

void CustomTextView::keyPressEvent(QKeyEvent* event) {
  UserEvent scope(*this);
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (isReturn && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    // Shift+Return too: the text knows only paragraph breaks between lines.
    insertNewline();
    event->accept();
    return;
  }
  // Keys without text, such as the arrows, skip this, so a mere caret move sets no format.
  if (!event->text().isEmpty()) applyTypingFormatToCaret();
  QTextEdit::keyPressEvent(event);
}

void CustomTextView::inputMethodEvent(QInputMethodEvent* event) {
  UserEvent scope(*this);
  // Preedit text is not in the document yet, so the format is set only when a commit brings
  // characters in.
  if (!event->commitString().isEmpty()) applyTypingFormatToCaret();
  QTextEdit::inputMethodEvent(event);
}

// Returns true when the click is used up; QTextEdit then never sees it and does not place the
// caret. The index is that of the character before the nearest insertion point, so a click at the
// very start passes -1.
bool CustomTextView::handleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !processor_) return false;
  const int index = characterIndexForInsertionAtPoint(event->position().toPoint()) - 1;
  if (processor_->shouldMoveInsertionPointForClick(index)) return false;
  event->accept();
  return true;
}

void CustomTextView::mousePressEvent(QMouseEvent* event) {
  UserEvent scope(*this);
  if (handleClick(event)) return;
  QTextEdit::mousePressEvent(event);
}

// The second press of a double click is a click too: on a box it toggles the box back.
void CustomTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  UserEvent scope(*this);
  if (handleClick(event)) return;
  QTextEdit::mouseDoubleClickEvent(event);
}

void CustomTextView::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  // Runs after the base class, so an arrow set here wins. The I-beam is put back only if the
  // previous move had shown the arrow, which leaves pointer shapes set elsewhere alone.
  const bool arrow = cursorShapeAt(event->position().toPoint()) == Qt::ArrowCursor;
  if (arrow) {
    viewport()->setCursor(Qt::ArrowCursor);
  } else if (arrowShown_) {
    viewport()->setCursor(Qt::IBeamCursor);
  }
  arrowShown_ = arrow;
}

void CustomTextView::dropEvent(QDropEvent* event) {
  UserEvent scope(*this);
  QTextEdit::dropEvent(event);
}

bool CustomTextView::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText() || source->hasHtml();
}

AttributedString CustomTextView::attributedStringFromMimeData(const QMimeData* source) const {
  const TextAttributes base = pasteBase(typingAttributes_);
  // HTML is preferred because it carries formatting; plain text gets the typing attributes, less
  // those pasteBase strips.
  if (source->hasHtml()) {
    TextDocumentBridge::SealedDocument foreign;
    foreign.setHtml(source->html());
    return TextDocumentBridge::flatten(foreign, base, [](const Font& font) {
      // Our own copies come back as HTML: their boxes must stay boxes.
      return font.family == QLatin1String(TextProcessor::kBoxFontFamily) ? TextProcessor::boxFont(font.pointSize)
                                                                         : font;
    });
  }
  return AttributedString(source->text(), base);
}

void CustomTextView::insertFromMimeData(const QMimeData* source) {
  if (!isEditable()) return;
  const AttributedString text = attributedStringFromMimeData(source);
  const TextRange selection = selectedRange();
  // An empty paste does nothing at a bare caret, but over a selection it goes on and deletes it.
  if (text.isEmpty() && selection.length == 0) return;
  if (!shouldChangeTextInRange(selection, text.string())) return;
  beginEditing();
  replaceCharactersInRange(selection, text);
  endEditing();
  // Pasting two characters over {3, 4} leaves the selection at {3, 2}; its end, 5, makes
  // `inserted` 2, and the caret goes behind the pasted text.
  const int inserted = selectedRange().end() - selection.location;
  setSelectedRange({selection.location + std::max(0, inserted), 0});
  // The paste is reported right here; a flag left set would make the surrounding UserEvent report
  // again.
  pendingUserChange_ = false;
  didChangeText();
}

}  // namespace quillet
