#include "notewindow/TextDocumentBridge.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>
#include <QUrl>

#include "platform/log/Logger.h"

namespace quillet::TextDocumentBridge {
namespace {

constexpr int kAttributesProperty = QTextFormat::UserProperty + 0x51;
constexpr int kParagraphProperty = QTextFormat::UserProperty + 0x52;

// Characters that QTextCursor would turn into paragraph or frame breaks of its own accord.
bool isFrameMark(QChar c) { return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1; }

Qt::Alignment alignmentFor(ParagraphStyle::Alignment alignment) {
  switch (alignment) {
    case ParagraphStyle::Alignment::Right: return Qt::AlignRight;
    case ParagraphStyle::Alignment::Center: return Qt::AlignHCenter;
    case ParagraphStyle::Alignment::Justified: return Qt::AlignJustify;
    case ParagraphStyle::Alignment::Natural:
    case ParagraphStyle::Alignment::Left: break;
  }
  return Qt::AlignLeft;
}

QTextBlockFormat blockFormatFor(const std::optional<ParagraphStyle>& style) {
  QTextBlockFormat format;
  if (!style) return format;
  format.setProperty(kParagraphProperty, QVariant::fromValue(*style));
  format.setAlignment(alignmentFor(style->alignment));
  format.setLeftMargin(style->headIndent);
  format.setTextIndent(style->firstLineHeadIndent - style->headIndent);
  if (style->tailIndent < 0) format.setRightMargin(-style->tailIndent);
  if (style->lineSpacing > 0) format.setLineHeight(style->lineSpacing, QTextBlockFormat::LineDistanceHeight);
  if (style->paragraphSpacing > 0) format.setBottomMargin(style->paragraphSpacing);
  QList<QTextOption::Tab> tabs;
  for (double stop : style->tabStops) tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
  if (!tabs.isEmpty()) format.setTabPositions(tabs);
  return format;
}

// The attributes of the character at the start of `block` (its paragraph break when it is empty).
TextAttributes firstAttributes(const QTextBlock& block) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().length() > 0) return attributes(it.fragment().charFormat());
  }
  const QTextBlock next = block.next();
  return next.isValid() ? attributes(next.charFormat()) : attributes(block.charFormat());
}

}  // namespace

QVariant SealedDocument::loadResource(int, const QUrl& name) {
  QLOG_DEBUG("not loading {} into pasted text", name.toString());
  return {};
}

QTextCharFormat charFormat(const TextAttributes& a, const std::optional<QColor>& linkColor) {
  QTextCharFormat format;
  format.setProperty(kAttributesProperty, QVariant::fromValue(a));
  if (a.font) {
    format.setFontFamilies(QStringList{a.font->family});
    format.setFontPointSize(a.font->pointSize > 0 ? a.font->pointSize : 12.0);
    format.setFontWeight(a.font->bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(a.font->italic);
    // A face that family and traits do not pick (a light one, say) is named by its style.
    if (const QString style = a.font->toQFont().styleName(); !style.isEmpty()) format.setFontStyleName(style);
  }
  if (a.foregroundColor) format.setForeground(*a.foregroundColor);
  if (a.link) {
    format.setAnchor(true);
    format.setAnchorHref(*a.link);
    if (linkColor) {
      format.setForeground(*linkColor);
      format.setFontUnderline(true);
    }
  }
  return format;
}

TextAttributes attributes(const QTextCharFormat& format) {
  const QVariant stored = format.property(kAttributesProperty);
  if (stored.canConvert<TextAttributes>()) return stored.value<TextAttributes>();
  TextAttributes a;
  if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize)) {
    const QStringList families = format.fontFamilies().toStringList();
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : 12.0;
    a.font = Font::withFamily(families.isEmpty() ? QString() : families.first(), size,
                              format.fontWeight() >= QFont::DemiBold, format.fontItalic());
  }
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
    a.foregroundColor = format.foreground().color();
  }
  if (format.isAnchor() && !format.anchorHref().isEmpty()) a.link = format.anchorHref();
  return a;
}

AttributedString read(const QTextDocument& document, TextRange range) {
  AttributedString out;
  const int length = document.characterCount() - 1;
  if (range.location < 0 || range.length < 0 || range.end() > length) {
    QLOG_ERROR("range {{{}, {}}} outside text of length {}", range.location, range.length, length);
    return out;
  }
  const int end = range.end();
  for (QTextBlock block = document.findBlock(range.location); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = fragment.position();
      const int stop = start + fragment.length();
      if (stop <= range.location) continue;
      if (start >= end) break;
      const int from = std::max(start, range.location);
      const int to = std::min(stop, end);
      out.append(AttributedString(fragment.text().mid(from - start, to - from), attributes(fragment.charFormat())));
    }
    const int breakPosition = block.position() + block.length() - 1;
    const QTextBlock next = block.next();
    if (next.isValid() && breakPosition >= range.location && breakPosition < end) {
      // A paragraph break's format is the one its following block starts with.
      out.append(AttributedString(QStringLiteral("\n"), attributes(next.charFormat())));
    }
  }
  return out;
}

int write(QTextCursor& cursor, const AttributedString& text, const std::optional<QColor>& linkColor) {
  const int start = cursor.selectionStart();
  cursor.beginEditBlock();
  if (cursor.hasSelection()) cursor.removeSelectedText();
  const QString& s = text.string();
  bool loggedFrameMark = false;
  for (const auto& run : text.runs()) {
    const QTextCharFormat format = charFormat(run.attributes, linkColor);
    QString pending;
    const auto flush = [&] {
      if (!pending.isEmpty()) cursor.insertText(pending, format);
      pending.clear();
    };
    const int runEnd = run.range.end();
    for (int i = run.range.location; i < runEnd; ++i) {
      const QChar c = s.at(i);
      if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
        flush();
        // CR LF is one line end; the LF may open the next run.
        if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n')) {
          if (i + 1 < runEnd) ++i;
          else continue;  // the LF that follows makes the break, with its own attributes
        }
        cursor.insertBlock(cursor.blockFormat(), format);
      } else if (isFrameMark(c)) {
        if (!loggedFrameMark) QLOG_INFO("replacing a text-frame mark in inserted text");
        loggedFrameMark = true;
        pending += QChar::ReplacementCharacter;
      } else {
        pending += c;
      }
    }
    flush();
  }
  cursor.endEditBlock();
  return cursor.position() - start;
}

void applyParagraphStyles(QTextDocument& document, int from, int to) {
  QTextCursor cursor(&document);
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    const TextAttributes first = firstAttributes(block);
    const QVariant wanted = first.paragraphStyle ? QVariant::fromValue(*first.paragraphStyle) : QVariant();
    if (block.blockFormat().property(kParagraphProperty) == wanted) continue;
    cursor.setPosition(block.position());
    cursor.setBlockFormat(blockFormatFor(first.paragraphStyle));
  }
}

AttributedString flatten(const QTextDocument& foreign, const TextAttributes& base,
                         const std::function<Font(const Font&)>& mapFont) {
  AttributedString out;
  const auto overlay = [&](const QTextCharFormat& format) {
    TextAttributes a = base;
    Font font = base.font.value_or(Font::withFamily(QString(), 12.0));
    bool stated = false;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
      font = Font::withFamily(families.first(), font.pointSize, font.bold, font.italic);
      stated = true;
    }
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
      font = font.withSize(format.fontPointSize());
      stated = true;
    }
    if (format.hasProperty(QTextFormat::FontWeight)) {
      font = font.withTraits(format.fontWeight() >= QFont::DemiBold, font.italic);
      stated = true;
    }
    if (format.hasProperty(QTextFormat::FontItalic)) {
      font = font.withTraits(font.bold, format.fontItalic());
      stated = true;
    }
    if (stated || base.font) a.font = mapFont ? mapFont(font) : font;
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
      a.foregroundColor = format.foreground().color();
    }
    if (format.isAnchor() && !format.anchorHref().isEmpty()) a.link = format.anchorHref();
    return a;
  };
  bool first = true;
  for (QTextBlock block = foreign.begin(); block.isValid(); block = block.next()) {
    // The empty paragraph that closes a table is the table's, not the text's.
    if (block.text().isEmpty() && block.previous().isValid() && !QTextCursor(block).currentTable() &&
        QTextCursor(block.previous()).currentTable()) {
      continue;
    }
    if (!first) out.append(AttributedString(QStringLiteral("\n"), base));
    first = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject) continue;
      QString text = fragment.text();
      text.remove(QChar::ObjectReplacementCharacter);
      text.removeIf(isFrameMark);
      if (!text.isEmpty()) out.append(AttributedString(text, overlay(format)));
    }
  }
  return out;
}

}  // namespace quillet::TextDocumentBridge
