#include "platform/text/RTFWriter.h"

#include <QHash>
#include <array>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <unordered_map>
#include <vector>

#include "platform/text/RTFReader.h"

namespace quillet::RTFWriter {
namespace {

// The output grows by a few bytes at a time, thousands of times per note: QByteArray's appends
// check for sharing and capacity on every call, so bytes go through a raw cursor instead.
class Buffer {
 public:
  explicit Buffer(qsizetype capacity) {
    bytes_.resize(std::max<qsizetype>(capacity, 64));
    p_ = bytes_.data();
    end_ = p_ + bytes_.size();
  }
  // Room for at least `n` more bytes, for writing through cursor().
  char* cursor(qsizetype n) {
    if (end_ - p_ < n) {
      const qsizetype at = used();
      bytes_.resize(std::max(bytes_.size() * 2, at + n));
      p_ = bytes_.data() + at;
      end_ = bytes_.data() + bytes_.size();
    }
    return p_;
  }
  void advance(char* to) { p_ = to; }
  qsizetype used() const { return qsizetype(p_ - bytes_.constData()); }
  Buffer& operator+=(char c) {
    *cursor(1) = c;
    ++p_;
    return *this;
  }
  Buffer& append(const char* s, std::size_t n) {
    std::memcpy(cursor(qsizetype(n)), s, n);
    p_ += n;
    return *this;
  }
  Buffer& operator+=(const char* s) { return append(s, std::strlen(s)); }
  Buffer& operator+=(const QByteArray& s) { return append(s.constData(), std::size_t(s.size())); }
  Buffer& operator+=(const Buffer& s) { return append(s.bytes_.constData(), std::size_t(s.used())); }
  QByteArray take() {
    bytes_.resize(used());
    p_ = end_ = nullptr;
    return std::move(bytes_);
  }

 private:
  QByteArray bytes_;
  char* p_ = nullptr;
  char* end_ = nullptr;  // the end of bytes_, where cursor() must grow it
};

void appendInt(Buffer& out, long long value) {
  char* p = out.cursor(24);
  out.advance(std::to_chars(p, p + 24, value).ptr);
}

void appendWord(Buffer& out, const char* word, long long value) {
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
void appendEscaped(Buffer& out, QStringView text) {
  constexpr qsizetype kLongestForm = 13;  // "\uc0\u65535 "
  char* p = out.cursor(text.size() * kLongestForm);
  auto put = [&p](const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  };
  bool inUnicode = false;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
  const char16_t* const end = units + text.size();
  while (units < end) {
#ifdef __SSE2__
    // Most of a note is printable ASCII that goes out as it is: eight units at a time, as long as
    // none of them needs a second look.
    while (end - units >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
      // Printable: 0x20..0x7E, found as (v - 0x20) < 0x5F unsigned, done with a signed compare on
      // the units shifted by 0x8000.
      const __m128i shifted = _mm_sub_epi16(v, _mm_set1_epi16(short(0x8020)));
      const __m128i printable = _mm_cmplt_epi16(shifted, _mm_set1_epi16(short(0x805F - 0x10000)));
      const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\\')),
                                                        _mm_cmpeq_epi16(v, _mm_set1_epi16('{'))),
                                           _mm_cmpeq_epi16(v, _mm_set1_epi16('}')));
      if (_mm_movemask_epi8(_mm_andnot_si128(special, printable)) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      p += 8;
      units += 8;
      inUnicode = false;
    }
    if (units == end) break;
#endif
    const char16_t c = *units++;
    if (c >= 0x20 && c < 0x7F) {
      if (c == u'\\' || c == u'{' || c == u'}') *p++ = '\\';
      *p++ = char(c);
      inUnicode = false;
    } else if (c == u'\n') {
      put("\\\n", 2);
      inUnicode = false;
    } else if (c == u'\t') {
      put("\\tab ", 5);
      inUnicode = false;
    } else if (c == 0x2028) {
      put("\\line ", 6);
      inUnicode = false;
    } else {
      if (inUnicode) {
        put("\\u", 2);
      } else {
        put("\\uc0\\u", 6);
      }
      p = std::to_chars(p, p + 5, int(c)).ptr;
      *p++ = ' ';
      inUnicode = true;
    }
  }
  out.advance(p);
}

void appendEscaped(QByteArray& out, QStringView text) {
  Buffer buffer(text.size() * 2);
  appendEscaped(buffer, text);
  out += buffer.take();
}

class Writer {
 public:
  explicit Writer(const AttributedString& text) : text_(text) {}
  QByteArray run();

 private:
  int fontIndex(const Font& font);
  int tableIndex(const Font& font);
  int colorIndex(const QColor& color);
  // What a run's attributes come to in the file's tables; worked out once per shared attributes.
  struct Resolved {
    int font = -1;
    long long sizeMilli = -1;
    int color = 0;
    bool underline = false;
    bool strike = false;
  };
  const Resolved& resolve(const TextAttributes& a);
  void writeFormat(Buffer& out, const TextAttributes& a);
  void writeParagraph(Buffer& out, const std::optional<ParagraphStyle>& style);
  void writeAttachment(Buffer& out, const Attachment& attachment);

  const AttributedString& text_;
  std::vector<TableFont> fonts_;
  QHash<QString, int> fontIndex_;
  std::vector<std::pair<Font, int>> recentFonts_;  // the few fonts a note switches between
  std::vector<QRgb> colors_{qRgb(255, 255, 255)};  // white first, as the text system writes it
  Written w_;
  std::unordered_map<const TextAttributes*, Resolved> resolved_;
  // The last attributes looked up, by address: a note goes back and forth between a few.
  std::array<std::pair<const TextAttributes*, const Resolved*>, 16> recentResolved_{};
};

const Writer::Resolved& Writer::resolve(const TextAttributes& a) {
  auto& recent = recentResolved_[(reinterpret_cast<std::uintptr_t>(&a) >> 4) % recentResolved_.size()];
  if (recent.first == &a) return *recent.second;
  auto [it, inserted] = resolved_.try_emplace(&a);
  recent = {&a, &it->second};
  if (!inserted) return it->second;
  Resolved& r = it->second;
  if (a.font) {
    r.font = fontIndex(*a.font);
    r.sizeMilli = std::llround(std::clamp(a.font->pointSize, 0.0, 100000.0) * 1000.0);
  }
  r.color = a.foregroundColor && a.foregroundColor->isValid() ? colorIndex(*a.foregroundColor) : 0;
  static const QString underlineKey = QLatin1String(RTFReader::kUnderlineKey);
  static const QString strikeKey = QLatin1String(RTFReader::kStrikethroughKey);
  r.underline = !a.extras.isEmpty() && a.extras.value(underlineKey).toInt() != 0;
  r.strike = !a.extras.isEmpty() && a.extras.value(strikeKey).toInt() != 0;
  return r;
}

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

void Writer::writeParagraph(Buffer& out, const std::optional<ParagraphStyle>& style) {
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

void Writer::writeFormat(Buffer& out, const TextAttributes& a) {
  const qsizetype before = out.used();
  if (a.paragraphStyle != w_.paragraph) writeParagraph(out, a.paragraphStyle);
  const Resolved& r = resolve(a);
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
    const int index = r.font;
    if (w_.font != index) {
      appendWord(out, "\\f", index);
      w_.font = index;
    }
    const long long milli = r.sizeMilli;
    if (w_.sizeMilli != milli) {
      appendWord(out, "\\fs", (milli + 250) / 500);
      if (milli % 500 != 0) appendWord(out, "\\fsmilli", milli);
      w_.sizeMilli = milli;
    }
    // A trait that holds is written beside the font even where the font's name implies it, as the
    // text system does: readers that go by \b and \i alone would show "Helvetica-Bold" text plain.
    // One that does not hold is turned off only where the reader would believe it: it was written
    // before, or, never written, the name implies it.
    const TableFont& entry = fonts_[std::size_t(index)];
    if (font.bold ? w_.bold != 1 : (w_.bold < 0 ? entry.bold : w_.bold == 1)) {
      out += font.bold ? "\\b" : "\\b0";
      w_.bold = font.bold ? 1 : 0;
    }
    if (font.italic ? w_.italic != 1 : (w_.italic < 0 ? entry.italic : w_.italic == 1)) {
      out += font.italic ? "\\i" : "\\i0";
      w_.italic = font.italic ? 1 : 0;
    }
  }
  const int color = r.color;
  if (w_.color != color) {
    appendWord(out, "\\cf", color);
    w_.color = color;
  }
  const bool underline = r.underline;
  if (w_.underline != underline) {
    out += underline ? "\\ul" : "\\ulnone";
    w_.underline = underline;
  }
  const bool strike = r.strike;
  if (w_.strike != strike) {
    out += strike ? "\\strike" : "\\strike0";
    w_.strike = strike;
  }
  if (out.used() != before) out += ' ';
}

void Writer::writeAttachment(Buffer& out, const Attachment& attachment) {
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
  Buffer body(text_.length() + text_.length() / 2 + 64);
  const QString& s = text_.string();
  // The link of the run before, pointing into its attributes, which live as long as the text.
  const QString* openLink = nullptr;
  Written outsideLink;
  text_.forEachRun([&](TextRange range, const TextAttributes& a) {
    const QString* link = a.link ? &*a.link : nullptr;
    if (link != openLink && (!link || !openLink || *link != *openLink)) {
      if (openLink) {
        body += "}}";
        w_ = outsideLink;  // the field's group ended, and with it whatever formatting it set
      }
      if (link) {
        outsideLink = w_;
        body += "{\\field{\\*\\fldinst{HYPERLINK \"";
        if (link->contains(QLatin1Char('"'))) {
          QString url = *link;
          appendEscaped(body, url.replace(QLatin1Char('"'), QLatin1String("%22")));
        } else {
          appendEscaped(body, *link);
        }
        body += "\"}}{\\fldrslt ";
      }
    }
    openLink = link;
    writeFormat(body, a);
    const QStringView piece = QStringView(s).mid(range.location, range.length);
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
  });
  if (openLink) body += "}}";

  Buffer out(body.used() + 256 + qsizetype(fonts_.size()) * 40);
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
  return out.take();
}

}  // namespace

QByteArray write(const AttributedString& text) { return Writer(text).run(); }

}  // namespace quillet::RTFWriter
