#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/Font.h"

namespace quillet {

// A range of UTF-16 code units, like NSRange.
struct TextRange {
  int location = 0;
  int length = 0;

  int end() const { return location + length; }
  bool contains(int index) const { return index >= location && index < end(); }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct ParagraphStyle {
  enum class Alignment { Natural, Left, Right, Center, Justified };
  Alignment alignment = Alignment::Natural;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  double lineSpacing = 0;
  double paragraphSpacing = 0;
  double defaultTabInterval = 0;
  std::vector<double> tabStops;

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// An embedded file (an attachment character, U+FFFC, carries it): kept so that saving a note that
// holds one does not drop it.
struct Attachment {
  QString fileName;
  QByteArray contents;
  int widthTwips = 0;
  int heightTwips = 0;

  friend bool operator==(const Attachment&, const Attachment&) = default;
};

// The attributes of one character. Absent optionals mean "not set".
struct TextAttributes {
  std::optional<Font> font;
  std::optional<QColor> foregroundColor;
  std::optional<QString> link;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<bool> arrowCursor;       // the pointer is an arrow over this text (task boxes)
  std::optional<double> fontSizeNumber;  // a font size kept as a plain number attribute
  std::optional<Attachment> attachment;
  QVariantMap extras;                    // attributes we carry but do not interpret

  bool isEmpty() const;
  // Sets every attribute that `other` has, keeping the others.
  void merge(const TextAttributes& other);

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

enum class AttributeKey { Font, ForegroundColor, Link, ParagraphStyle, ArrowCursor, FontSizeNumber, Attachment };

// Text with attribute runs, the payload of the rich-text codec and the text engine. Offsets are
// UTF-16 code units, as in QString. Runs always cover the whole text; equal neighbours are merged.
class AttributedString {
 public:
  struct Run {
    TextRange range;
    TextAttributes attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  static constexpr QChar kAttachmentCharacter = QChar(0xFFFC);

  AttributedString() = default;
  explicit AttributedString(const QString& text, const TextAttributes& attributes = {});
  // The inverse of runs(): `runs` must follow each other from 0 and cover `text` exactly, else the
  // result is `text` without attributes (logged). Linear in the number of runs, for decoders.
  static AttributedString fromRuns(const QString& text, std::vector<Run> runs);

  const QString& string() const { return text_; }
  int length() const { return int(text_.size()); }
  bool isEmpty() const { return text_.isEmpty(); }

  // Attributes of the character at `index` (0 <= index < length); `effectiveRange` receives the run.
  const TextAttributes& attributesAt(int index, TextRange* effectiveRange = nullptr) const;
  // A copy of every run; forEachRun visits them without copying.
  std::vector<Run> runs() const;
  // Calls `visit(TextRange, const TextAttributes&)` for each run in order. The attributes stay valid
  // only until this string changes.
  template <typename Visit>
  void forEachRun(Visit&& visit) const {
    int start = 0;
    for (const Span& span : spans_) {
      visit(TextRange{start, span.length}, *span.attributes);
      start += span.length;
    }
  }
  int runCount() const { return int(spans_.size()); }

  // Attributes that never change once made, shared between runs and between copies of a string:
  // a note uses a handful of formats over thousands of runs.
  using SharedAttributes = std::shared_ptr<const TextAttributes>;
  static SharedAttributes share(TextAttributes attributes);
  // Like fromRuns, for decoders that already share their attributes: `runs` are lengths in order,
  // which must add up to the length of `text`, and no attributes may be null. With `distinct`, the
  // caller promises that equal attributes are always the same pointer, which spares comparing them.
  static AttributedString fromSharedRuns(const QString& text, std::vector<std::pair<int, SharedAttributes>> runs,
                                         bool distinct = false);

  AttributedString substring(TextRange range) const;

  // Replaces `range` with `replacement` and its attributes.
  void replace(TextRange range, const AttributedString& replacement);
  // Replaces `range` with plain text that takes the attributes of the first replaced character,
  // or of the character before the range when it is empty (as NSMutableAttributedString does).
  void replace(TextRange range, const QString& replacement);
  void insert(int index, const AttributedString& text);
  void append(const AttributedString& text);
  void deleteCharacters(TextRange range);

  void setAttributes(const TextAttributes& attributes, TextRange range);
  void addAttributes(const TextAttributes& attributes, TextRange range);
  void removeAttribute(AttributeKey key, TextRange range);

  // Each line's range including its terminator (LF, CR, CRLF, U+0085, U+2028, U+2029), in order.
  std::vector<TextRange> lineRanges() const;
  // One copy per line (with its terminator); joined they give back this string.
  std::vector<AttributedString> mutableLines() const;
  // User-perceived characters (grapheme clusters), for moving over the text by "character".
  std::vector<TextRange> graphemeClusterRanges() const;

  friend bool operator==(const AttributedString&, const AttributedString&);

 private:
  struct Span {
    int length;
    SharedAttributes attributes;  // never null
  };
  static const SharedAttributes& none();
  static bool same(const SharedAttributes& a, const SharedAttributes& b) { return a == b || *a == *b; }
  bool validRange(TextRange range) const;
  // Splits spans so that a span boundary falls at `index`; returns the index of the span starting there.
  std::size_t splitAt(int index);
  // With `distinct`, equal attributes are known to share one pointer.
  void normalize(bool distinct = false);

  QString text_;
  std::vector<Span> spans_;
};

// For test failure messages.
QString describe(const AttributedString& s);

}  // namespace quillet
