#pragma once

#include <QTextEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/text/AttributedString.h"

class QMimeData;

namespace quillet {

class TextProcessor;

// The text view of every note editor. It speaks in UTF-16 offsets with one "\n" between
// paragraphs and in our AttributedString, whatever QTextDocument keeps inside.
//
// Edits follow one protocol: ask shouldChangeTextInRange, change the text between beginEditing and
// endEditing (one undo step), then call didChangeText, which raises textDidChange. What the user
// does through Qt (typing, deleting, cutting, undo and redo) raises textDidChange by itself once
// the event is handled; loading a text or recolouring it never does.
class CustomTextView : public QTextEdit {
  Q_OBJECT

 public:
  explicit CustomTextView(QWidget* parent = nullptr);
  ~CustomTextView() override;

  // The list and box engine that gets the clicks and Returns; set only by TextProcessor::setTextView.
  TextProcessor* processor() const { return processor_; }
  void setProcessor(TextProcessor* processor) { processor_ = processor; }

  int length() const;
  QString string() const;
  AttributedString attributedString() const;
  AttributedString attributedSubstring(TextRange range) const;
  // The attributes of one character; empty outside the text.
  TextAttributes attributesAt(int index) const;
  // The line holding `range`, with its terminator (NSString's lineRangeForRange:).
  TextRange lineRangeForRange(TextRange range) const;

  // Loads a text: no textDidChange, and the undo history is cleared, since it described another text.
  void setAttributedString(const AttributedString& text);

  bool isEditable() const { return !isReadOnly(); }
  void setEditable(bool editable) { setReadOnly(!editable); }
  // False when the view is not editable or the range lies outside the text. No replacement string
  // means only attributes change.
  bool shouldChangeTextInRange(TextRange range, const std::optional<QString>& replacementString) const;
  void beginEditing();
  void endEditing();
  void replaceCharactersInRange(TextRange range, const AttributedString& replacement);
  void didChangeText();

  const TextAttributes& typingAttributes() const { return typingAttributes_; }
  // The colour linked text is drawn in (display only); none: the text's own colour.
  void setLinkTextColor(const std::optional<QColor>& color);
  const std::optional<QColor>& linkTextColor() const { return linkTextColor_; }
  void setTypingAttributes(const TextAttributes& attributes);

  // The typing font; setting it also sets the font of the whole text (not an edit: no undo step,
  // no textDidChange, the undo history is cleared).
  std::optional<Font> textFont() const { return typingAttributes_.font; }
  void setTextFont(const Font& font);
  // The colour of the whole text and of what is typed next; not an edit, as setTextFont.
  void setTextColor(const QColor& color);

  TextRange selectedRange() const;
  // In text order; the first is the one the caret belongs to.
  std::vector<TextRange> selectedRanges() const;
  void setSelectedRange(TextRange range);
  void setSelectedRanges(const std::vector<TextRange>& ranges);

  // Converts the fonts of the selection, or the typing font when nothing is selected, by a
  // font-trait mask of FontManager. Changing the selection's fonts is an edit.
  void changeFontTrait(std::uint64_t traitMask);

  // In viewport coordinates.
  int characterIndexForInsertionAtPoint(const QPoint& point) const;
  QRect characterRect(int index) const;
  Qt::CursorShape cursorShapeAt(const QPoint& point) const;

  // Return: a paragraph break with the typing attributes, then the processor's turn.
  void insertNewline();
  void moveToEndOfDocument();

 signals:
  void textDidChange();
  void typingAttributesDidChange();
  void selectionDidChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Marks the span of a user event; Qt's own edits inside it raise textDidChange once, at its end.
  class UserEvent;
  friend class UserEvent;

  void onContentsChange(int position, int removed, int added);
  void onSelectionMoved();
  void updateTypingAttributesFromSelection();
  void applyTypingFormatToCaret();
  // Runs a whole-text change that is not an edit.
  template <class Change>
  void withoutUndo(Change&& change);
  // The font and colour setters: every character and the typing attributes, not as an edit.
  void setAttributeOfWholeText(const std::function<void(TextAttributes&)>& set);
  void transformAttributes(TextRange range, const std::function<TextAttributes(const TextAttributes&)>& transform);
  void showSelections(const std::vector<TextRange>& ranges);
  AttributedString attributedStringFromMimeData(const QMimeData* source) const;
  bool handleClick(QMouseEvent* event);

  TextProcessor* processor_ = nullptr;
  TextAttributes typingAttributes_;
  std::optional<QColor> linkTextColor_;
  std::vector<TextRange> extraSelections_;
  int quiet_ = 0;          // our own changes: no automatic textDidChange
  int editingDepth_ = 0;   // beginEditing nesting
  int userEventDepth_ = 0;
  bool pendingUserChange_ = false;
  bool movingSelection_ = false;
  bool arrowShown_ = false;
  QTextCursor editCursor_;
  QPoint scrollBeforeEditing_;  // where the view stood when the outermost beginEditing came
};

}  // namespace quillet
