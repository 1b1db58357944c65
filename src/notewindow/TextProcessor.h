#pragma once

#include <QPointer>
#include <climits>
#include <cstdint>

#include "notewindow/CustomTextView.h"
#include "platform/text/AttributedString.h"

namespace quillet {

// The list engine of one note editor. The lists live in the note text itself, as markers at line
// starts: a bullet "•", a decimal number, or a task box ("!" unchecked, the double quotation mark
// checked, both drawn by the box font), each followed by one space. Recognition rests on the
// characters and, for boxes, on the font's PostScript name, so a note read back from rich text
// keeps its lists.
//
// The queries follow the characters of a line wherever they stand; the commands act only on real
// markers at line starts, and never delete a character that is not part of a marker.
class TextProcessor {
 public:
  static constexpr const char* kBoxFontFamily = "Zereredore";
  static constexpr const char* kBoxFontPostScriptName = "Zereredore-Regular";
  static constexpr char16_t kBullet = 0x2022;
  static constexpr char16_t kUncheckedBox = u'!';
  static constexpr char16_t kCheckedBox = u'"';
  static constexpr int NSNotFound = INT_MAX;

  TextProcessor() = default;
  ~TextProcessor();
  TextProcessor(const TextProcessor&) = delete;
  TextProcessor& operator=(const TextProcessor&) = delete;

  // The font-trait mask the last bold or italic command asked for (FontManager's masks).
  std::uint64_t tag() const { return tag_; }
  CustomTextView* textView() const { return textView_; }
  // Installs the view: it gets this processor, the default font and the theme's text colour.
  void setTextView(CustomTextView* textView);

  // Builders: the marker character and its space.
  static Font boxFont(double size);
  static AttributedString bulletStringWith(const TextAttributes& attributes, double size);
  static AttributedString taskUncheckedStringWith(const TextAttributes& attributes, double size);
  static AttributedString taskCheckedStringWith(const TextAttributes& attributes, double size);
  static AttributedString taskCheckedString(double size);

  // Queries on one line; a range not found has location NSNotFound.
  TextRange rangeOfCheckedBox(const AttributedString& line) const;
  TextRange rangeOfUncheckedBox(const AttributedString& line) const;
  bool hasCheckBox(const AttributedString& line) const;
  TextRange rangeOfBullet(const AttributedString& line) const;
  bool hasBullet(const AttributedString& line) const;
  TextRange rangeOfLineNumber(const AttributedString& line) const;
  AttributedString lineNumber(const AttributedString& line) const;
  bool hasLineNumber(const AttributedString& line) const;
  bool hasOnlyLineNumber(const AttributedString& line) const;
  bool hasOnlyBullet(const AttributedString& line) const;

  // Formatting and list commands.
  void toggleBold();
  void toggleItalic();
  void toggleBulletList();
  void toggleNumberedList();
  void toggleTaskList();
  void toggleBulletOverRange(TextRange range);
  void toggleBulletAtInsertionPoint();
  void toggleTaskListOverRange(TextRange range);
  void toggleTaskListAtInsertionPoint();
  void toggleLineNumberOverRange(TextRange range);
  void toggleLineNumberAtInsertionPoint();

  // Clicks and Return, called by the text view.
  bool shouldMoveInsertionPointForClick(std::int64_t index);
  void newLineEntered();
  void checkCheckboxAt(std::int64_t index);
  void uncheckCheckboxAt(std::int64_t index);

  // Per-line toggles: change a detached line and append it to `result`.
  void toggleBulletOnLine(AttributedString& line, AttributedString& result) const;
  void toggleCheckboxOnLine(AttributedString& line, AttributedString& result) const;

  // Edits at the start of a line of the view; only the range's location matters.
  void addBulletToLine(TextRange line);
  void addCheckboxToLine(TextRange line);
  void addLineNumberToLine(std::int64_t number, TextRange line);
  void removeBulletFromLine(TextRange line);
  void removeCheckboxFromLine(TextRange line);
  void removeLineNumberFromLine(TextRange line);

 private:
  enum class Marker { None, Bullet, UncheckedBox, CheckedBox, Number };
  struct LineStart {
    Marker marker = Marker::None;
    int length = 0;  // the marker's characters with its space, when it has one
    int digits = 0;
  };
  enum class List { Bullet, Task, Number };

  // The real marker at the start of a line, if any: a number only with its space.
  static LineStart markerAtStart(const AttributedString& line);
  static bool isBoxGlyph(const AttributedString& text, int index, char16_t glyph);
  TextRange rangeOfBox(const AttributedString& line, char16_t glyph) const;

  static void toggleOnLine(AttributedString& line, AttributedString& result, std::initializer_list<Marker> markers,
                           AttributedString (*build)(const TextAttributes&, double));
  void toggleLists(List list);
  void toggleOverRange(List list, TextRange range);
  void toggleAt(List list, int location);
  void insertAtLineStart(int location, const AttributedString& marker);
  void removeMarker(TextRange line, std::initializer_list<Marker> accepted);
  void replaceBox(std::int64_t index, bool checked);
  // One edit: ask, change between begin and end of editing, tell.
  bool edit(TextRange range, const AttributedString& replacement);

  std::uint64_t tag_ = 0;
  QPointer<CustomTextView> textView_;
};

}  // namespace quillet
