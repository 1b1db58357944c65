#pragma once

#include <QMetaType>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "platform/text/AttributedString.h"

Q_DECLARE_METATYPE(quillet::TextAttributes)
Q_DECLARE_METATYPE(quillet::ParagraphStyle)

namespace quillet::TextDocumentBridge {

// Every character format we write carries the exact attributes as a property of its own, so that
// reading the document back gives what was put in (PostScript names, size numbers, cursors, extras);
// the visible properties (font, colour, link) are set beside it for drawing.
// Linked text is drawn in `linkColor` when one is given (a display colour only, like a text view's
// link attributes: the stored attributes keep their own colour).
QTextCharFormat charFormat(const TextAttributes& attributes, const std::optional<QColor>& linkColor = std::nullopt);
// The attributes of a format; a format we did not write is read from its visible properties.
TextAttributes attributes(const QTextCharFormat& format);

// The text of `range` (UTF-16 offsets, one "\n" between paragraphs). Reads only the paragraphs the
// range touches. An invalid range gives an empty string.
AttributedString read(const QTextDocument& document, TextRange range);
// Inserts `text` at the cursor, replacing its selection; the cursor ends after the insertion.
// Line breaks become paragraph breaks: CR LF and a lone CR become one "\n" each, U+2029 becomes "\n".
// Returns the number of positions inserted.
int write(QTextCursor& cursor, const AttributedString& text, const std::optional<QColor>& linkColor = std::nullopt);
// Gives each paragraph from `from` to `to` the block layout of the paragraph style its first
// character carries.
void applyParagraphStyles(QTextDocument& document, int from, int to);

// Foreign rich text (pasted or dropped HTML) flattened to our attributes: `base` overlaid with the
// font, colour and link each character states. Images and other embedded objects are dropped, and
// a table comes in as its cells' text, one cell per line. `mapFont` may adjust each font read.
AttributedString flatten(const QTextDocument& foreign, const TextAttributes& base,
                         const std::function<Font(const Font&)>& mapFont = {});

// An HTML reader that never loads any resource (remote or local images, style sheets).
class SealedDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace quillet::TextDocumentBridge
