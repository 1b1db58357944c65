#include "platform/text/RTFWriter.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/text/RTFReader.h"

namespace quillet::RTFWriter {
namespace {

void appendInt(QByteArray& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, qsizetype(result.ptr - buffer));
}

void appendWord(QByteArray& out, const char* word, long long value) {
  out += word;
  appendInt(out, value);
}

// The reader keeps measures within two million points; beyond that nothing is meaningful.
long long twips(double points) { return std::llround(std::clamp(points, -1e7, 1e7) * 20.0); }

// What the reader will believe at this point of the file; changes are written as differences.
struct Written {
  int font = -1;
  long long sizeMilli = -1;
  int bold = -1;  // -1: the font's own trait
  int italic = -1;
  bool underline = false;
  bool strike = false;
  int color = 0;
  std::optional<ParagraphStyle> paragraph;
};

struct TableFont {
  QByteArray name;  // escaped PostScript name
  QByteArray family;  // escaped family, where the name does not lead back to it
  const char* familyClass;
  bool bold;
  bool italic;
};

const char* familyClass(const QString& family) {
  const QString f = family.toLower();
  if (f.startsWith(QLatin1String("times")) || f.contains(QLatin1String("georgia"))) return "\\froman";
  if (f.startsWith(QLatin1String("courier")) || f.startsWith(QLatin1String("menlo")) ||
      f.startsWith(QLatin1String("monaco")) || f.contains(QLatin1String("mono"))) {
    return "\\fmodern";
  }
  if (f.startsWith(QLatin1String("helvetica")) || f.startsWith(QLatin1String("arial")) ||
      f.startsWith(QLatin1String("lucida grande"))) {
    return "\\fswiss";
  }
  return "\\fnil";
}

// Text of the document, a font name or a field instruction: RTF specials escaped, the rest of what
// is not printable ASCII as UTF-16 units.
void appendEscaped(QByteArray& out, QStringView text) {
  bool inUnicode = false;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c >= 0x20 && c < 0x7F) {
      if (c == u'\\' || c == u'{' || c == u'}') out += '\\';
      out += char(c);
      inUnicode = false;
    } else if (c == u'\n') {
      out += "\\\n";
      inUnicode = false;
    } else if (c == u'\t') {
      out += "\\tab ";
      inUnicode = false;
    } else if (c == 0x2028) {
      out += "\\line ";
      inUnicode = false;
    } else {
      out += inUnicode ? "\\u" : "\\uc0\\u";
      appendInt(out, c);
      out += ' ';
      inUnicode = true;
    }
  }
}

class Writer {
 public:
  explicit Writer(const AttributedString& text) : text_(text) {}
  QByteArray run();

 private:
  int fontIndex(const Font& font);
  int tableIndex(const Font& font);
  int colorIndex(const QColor& color);
  void writeFormat(QByteArray& out, const TextAttributes& a);
  void writeParagraph(QByteArray& out, const std::optional<ParagraphStyle>& style);
  void writeAttachment(QByteArray& out, const Attachment& attachment);

  const AttributedString& text_;
  std::vector<TableFont> fonts_;
  QHash<QString, int> fontIndex_;
  std::vector<std::pair<Font, int>> recentFonts_;  // the few fonts a note switches between
  std::vector<QRgb> colors_{qRgb(255, 255, 255)};  // white first, as the text system writes it
  Written w_;
};

int Writer::fontIndex(const Font& font) {
  for (const auto& [seen, index] : recentFonts_) {
    if (seen == font) return index;
  }
  const int index = tableIndex(font);
  if (recentFonts_.size() >= 16) recentFonts_.clear();
  recentFonts_.emplace_back(font, index);
  return index;
}

int Writer::tableIndex(const Font& font) {
  const QString name = font.postScriptName.isEmpty() ? Font::withFamily(font.family, font.pointSize, font.bold, font.italic).postScriptName
                                                     : font.postScriptName;
  const QString key = name + QLatin1Char('\n') + font.family;
  if (auto it = fontIndex_.constFind(key); it != fontIndex_.constEnd()) return *it;
  auto clean = [](const QString& s) {
    QString out;
    for (QChar c : s) {
      if (c.unicode() >= 0x20 && c != QLatin1Char(';')) out += c;  // a ';' would end the entry
    }
    return out;
  };
  QByteArray escaped;
  appendEscaped(escaped, clean(name));
  // The reader takes the traits from the name first; the writer must know them to mark differences.
  const Font named = Font::named(clean(name), 12.0);
  QByteArray family;
  if (named.family != font.family && !clean(font.family).trimmed().isEmpty()) {
    appendEscaped(family, clean(font.family).trimmed());
  }
  fonts_.push_back({escaped, family, familyClass(named.family), named.bold, named.italic});
  const int index = int(fonts_.size()) - 1;
  fontIndex_.insert(key, index);
  return index;
}

int Writer::colorIndex(const QColor& color) {
  const QColor rgb = color.toRgb();
  const QRgb value = qRgb(rgb.red(), rgb.green(), rgb.blue());
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    if (colors_[i] == value) return int(i) + 1;
  }
  colors_.push_back(value);
  return int(colors_.size());
}

void Writer::writeParagraph(QByteArray& out, const std::optional<ParagraphStyle>& style) {
  out += "\\pard";
  if (style) {
    for (double tab : style->tabStops) appendWord(out, "\\tx", twips(tab));
    if (style->defaultTabInterval != 0) appendWord(out, "\\pardeftab", twips(style->defaultTabInterval));
    if (style->lineSpacing != 0) appendWord(out, "\\slleading", twips(style->lineSpacing));
    if (style->headIndent != 0) appendWord(out, "\\li", twips(style->headIndent));
    if (style->firstLineHeadIndent != style->headIndent) {
      appendWord(out, "\\fi", twips(style->firstLineHeadIndent) - twips(style->headIndent));
    }
    if (style->tailIndent != 0) appendWord(out, "\\ri", -twips(style->tailIndent));
    if (style->paragraphSpacing != 0) appendWord(out, "\\sa", twips(style->paragraphSpacing));
    switch (style->alignment) {
      case ParagraphStyle::Alignment::Natural: break;
      case ParagraphStyle::Alignment::Left: out += "\\ql"; break;
      case ParagraphStyle::Alignment::Right: out += "\\qr"; break;
      case ParagraphStyle::Alignment::Center: out += "\\qc"; break;
      case ParagraphStyle::Alignment::Justified: out += "\\qj"; break;
    }
  }
  out += "\\pardirnatural\\partightenfactor0";
  w_.paragraph = style;
}

void Writer::writeFormat(QByteArray& out, const TextAttributes& a) {
  const qsizetype before = out.size();
  if (a.paragraphStyle != w_.paragraph) writeParagraph(out, a.paragraphStyle);
  if (!a.font) {
    if (w_.font >= 0 || w_.sizeMilli >= 0 || w_.bold == 1 || w_.italic == 1) {
      out += "\\plain";
      w_.font = -1;
      w_.sizeMilli = -1;
      w_.bold = w_.italic = -1;
      w_.underline = w_.strike = false;
    }
  } else {
    const Font& font = *a.font;
    const int index = fontIndex(font);
    if (w_.font != index) {
      appendWord(out, "\\f", index);
      w_.font = index;
    }
    const long long milli = std::llround(std::clamp(font.pointSize, 0.0, 100000.0) * 1000.0);
    if (w_.sizeMilli != milli) {
      appendWord(out, "\\fs", (milli + 250) / 500);
      if (milli % 500 != 0) appendWord(out, "\\fsmilli", milli);
      w_.sizeMilli = milli;
    }
    const TableFont& entry = fonts_[std::size_t(index)];
    const bool bold = w_.bold < 0 ? entry.bold : w_.bold == 1;
    if (bold != font.bold) {
      out += font.bold ? "\\b" : "\\b0";
      w_.bold = font.bold ? 1 : 0;
    }
    const bool italic = w_.italic < 0 ? entry.italic : w_.italic == 1;
    if (italic != font.italic) {
      out += font.italic ? "\\i" : "\\i0";
      w_.italic = font.italic ? 1 : 0;
    }
  }
  const int color = a.foregroundColor && a.foregroundColor->isValid() ? colorIndex(*a.foregroundColor) : 0;
  if (w_.color != color) {
    appendWord(out, "\\cf", color);
    w_.color = color;
  }
  static const QString underlineKey = QLatin1String(RTFReader::kUnderlineKey);
  static const QString strikeKey = QLatin1String(RTFReader::kStrikethroughKey);
  const bool underline = !a.extras.isEmpty() && a.extras.value(underlineKey).toInt() != 0;
  if (w_.underline != underline) {
    out += underline ? "\\ul" : "\\ulnone";
    w_.underline = underline;
  }
  const bool strike = !a.extras.isEmpty() && a.extras.value(strikeKey).toInt() != 0;
  if (w_.strike != strike) {
    out += strike ? "\\strike" : "\\strike0";
    w_.strike = strike;
  }
  if (out.size() != before) out += ' ';
}

void Writer::writeAttachment(QByteArray& out, const Attachment& attachment) {
  out += "{{\\NeXTGraphic ";
  for (char b : attachment.fileName.toUtf8()) {
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x20 || u >= 0x80) {
      static const char hex[] = "0123456789abcdef";
      out += "\\'";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      if (b == '\\' || b == '{' || b == '}') out += '\\';
      out += b;
    }
  }
  appendWord(out, " \\width", attachment.widthTwips);
  appendWord(out, " \\height", attachment.heightTwips);
  // The trailing character is the placeholder that readers without attachments show (0xAC in 1252).
  out += " \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xAC}";
}

QByteArray Writer::run() {
  QByteArray body;
  body.reserve(text_.length() + text_.length() / 8 + 64);
  const QString& s = text_.string();
  std::optional<QString> openLink;
  Written outsideLink;
  for (const AttributedString::Run& run : text_.runs()) {
    const TextAttributes& a = run.attributes;
    if (a.link != openLink) {
      if (openLink) {
        body += "}}";
        w_ = outsideLink;  // the field's group ended, and with it whatever formatting it set
      }
      if (a.link) {
        outsideLink = w_;
        QString url = *a.link;
        url.replace(QLatin1Char('"'), QLatin1String("%22"));
        body += "{\\field{\\*\\fldinst{HYPERLINK \"";
        appendEscaped(body, url);
        body += "\"}}{\\fldrslt ";
      }
      openLink = a.link;
    }
    writeFormat(body, a);
    const QStringView piece = QStringView(s).mid(run.range.location, run.range.length);
    if (a.attachment) {
      // Every attachment character of the run stands for the same file.
      qsizetype from = 0;
      for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] != AttributedString::kAttachmentCharacter) continue;
        appendEscaped(body, piece.mid(from, i - from));
        writeAttachment(body, *a.attachment);
        from = i + 1;
      }
      appendEscaped(body, piece.mid(from));
    } else {
      appendEscaped(body, piece);
    }
  }
  if (openLink) body += "}}";

  QByteArray out;
  out.reserve(body.size() + 256 + qsizetype(fonts_.size()) * 40);
  out += "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n\\cocoatextscaling0\\cocoaplatform0{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    appendWord(out, "\\f", long(i));
    out += fonts_[i].familyClass;
    out += "\\fcharset0 ";
    out += fonts_[i].name;
    if (!fonts_[i].family.isEmpty()) out += "{\\*\\falt " + fonts_[i].family + '}';
    out += ';';
  }
  out += "}\n{\\colortbl;\\red255\\green255\\blue255;";
  for (std::size_t i = 1; i < colors_.size(); ++i) {
    appendWord(out, "\\red", qRed(colors_[i]));
    appendWord(out, "\\green", qGreen(colors_[i]));
    appendWord(out, "\\blue", qBlue(colors_[i]));
    out += ';';
  }
  out += "}\n\\pard\\pardirnatural\\partightenfactor0\n\n";
  out += body;
  out += '}';
  return out;
}

}  // namespace

QByteArray write(const AttributedString& text) { return Writer(text).run(); }

}  // namespace quillet::RTFWriter
