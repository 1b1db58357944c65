#include "platform/text/RTFReader.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/log/Logger.h"

namespace quillet::RTFReader {
namespace {

// Bounds that keep hostile files from costing more than their size.
constexpr int kMaxDepth = 256;              // deeper groups are read as if their braces were not there
constexpr int kMaxTabStops = 64;            // per paragraph
constexpr int kMaxParagraphStyles = 4096;   // distinct styles per document
constexpr int kMaxTableEntries = 10000;     // fonts, colours
constexpr int kMaxFieldInstruction = 8192;  // characters of one field instruction
constexpr int kMaxAttachmentName = 4096;
constexpr long kMaxTwips = 20000000;          // a million points, far beyond any page    // bytes of one attachment name
constexpr int kMaxFontName = 1024;          // characters of one font name

enum class Dest : std::uint8_t { Text, FontTable, FontFamily, ColorTable, FieldInstruction, Attachment };

// Character formatting, compared per character, so it is kept small and flat.
struct CharFormat {
  int font = -1;       // \fN, -1 none
  int sizeMilli = -1;  // thousandths of a point, -1 not set
  std::int8_t bold = -1;    // -1: whatever the font's name says
  std::int8_t italic = -1;
  bool underline = false;
  bool strike = false;
  int color = 0;        // \cfN; 0 is the "auto" entry
  int link = -1;        // index into links_
  int paragraph = -1;   // index into paragraphs_, -1 the default style
  int attachment = -1;  // index into attachments_
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

std::uint32_t hashOf(const CharFormat& f) {
  std::uint32_t h = std::uint32_t(f.font) * 0x9E3779B1u;
  h = (h ^ std::uint32_t(f.sizeMilli)) * 0x85EBCA6Bu;
  h = (h ^ std::uint32_t(f.color) ^ (std::uint32_t(std::uint8_t(f.bold)) << 8) ^
       (std::uint32_t(std::uint8_t(f.italic)) << 16) ^ (std::uint32_t(f.underline) << 24) ^
       (std::uint32_t(f.strike) << 25)) * 0xC2B2AE35u;
  h = (h ^ std::uint32_t(f.link) ^ (std::uint32_t(f.paragraph) << 12) ^ (std::uint32_t(f.attachment) << 20)) * 0x27D4EB2Fu;
  return h ^ (h >> 16);
}

struct State {
  CharFormat format;
  Dest dest = Dest::Text;
  int uc = 1;               // fallback characters after \uN
  int field = -1;           // index into fields_
  int fontCodePage = 0;     // code page of the current font's charset, 0: the document's
  int textStart = 0;        // text length when the group opened
  bool dropText = false;    // the group wraps an attachment: its placeholder text is not text
};

struct FontEntry {
  QString name;
  QString family;  // {\*\falt}: the family, where the name does not lead back to it
  int codePage = 0;
  std::optional<Font> font;  // resolved on first use
};

struct Field {
  QString instruction;
};

enum class Word : std::uint8_t {
  // destinations
  Rtf, FontTable, FontFamily, ColorTable, Skip, Field, FieldInstruction, FieldResult, NeXTGraphic,
  // document
  Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, Uc, U, Bin,
  // character formatting
  F, Fs, FsMilli, B, I, Ul, UlNone, Strike, Cf, Plain, FCharset,
  // colour table
  Red, Green, Blue,
  // paragraph
  Pard, Ql, Qr, Qc, Qj, QNatural, Fi, Li, Ri, SlLeading, Sa, PardefTab, Tx,
  // attachment
  Width, Height,
  // characters
  Par, Line, Tab, Page, Char,
};

struct WordInfo {
  Word word;
  char16_t character = 0;  // for Word::Char
};

// The control words we know, looked up once per control word of the file: an open-addressing table
// over a cheap hash of the (short) name, built once.
class WordTable {
 public:
  template <typename Fill>
  explicit WordTable(Fill fill) {
    fill(*this);
  }
  // FNV-1a, one letter at a time, so that the reader can hash a name while it scans it.
  static constexpr std::uint32_t kHashStart = 2166136261u;
  static std::uint32_t hashStep(std::uint32_t h, char c) { return (h ^ std::uint8_t(c)) * 16777619u; }

  void emplace(std::string_view name, WordInfo info) {
    std::size_t i = slotOf(hash(name));
    while (!slots_[i].name.empty()) i = (i + 1) & kMask;
    slots_[i] = {name, info};
  }
  // `hashed` is the name's hash: hashStep over its letters from kHashStart.
  const WordInfo* find(std::string_view name, std::uint32_t hashed) const {
    for (std::size_t i = slotOf(hashed);; i = (i + 1) & kMask) {
      const Slot& slot = slots_[i];
      if (slot.name.empty()) return nullptr;
      // Compared by hand: the names are a few letters, shorter than a call to memcmp.
      if (slot.name.size() == name.size() && sameLetters(slot.name.data(), name.data(), name.size())) return &slot.info;
    }
  }

 private:
  static constexpr std::size_t kSize = 512;  // a power of two, well over the words we know
  static constexpr std::size_t kMask = kSize - 1;
  static bool sameLetters(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  static std::uint32_t hash(std::string_view name) {
    std::uint32_t h = kHashStart;
    for (char c : name) h = hashStep(h, c);
    return h;
  }
  static std::size_t slotOf(std::uint32_t h) { return (h ^ (h >> 15)) & kMask; }
  struct Slot {
    std::string_view name;
    WordInfo info{Word::Skip};
  };
  Slot slots_[kSize];
};

const WordTable& words() {
  static const WordTable table([](WordTable& t) {
    for (const char* skip : {"info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf",
                             "footer", "footerl", "footerr", "footerf", "footnote", "listtext", "pntext", "pntxta",
                             "pntxtb", "revtbl", "rsidtbl", "xe", "tc", "private", "themedata",
                             "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "filetbl", "listtable",
                             "listoverridetable", "txe", "nonshppict", "annotation", "atnid", "atnauthor",
                             "expandedcolortbl", "generator", "bkmkstart", "bkmkend", "fchars", "lchars"}) {
      t.emplace(skip, WordInfo{Word::Skip});
    }
    const std::pair<const char*, Word> plain[] = {
        {"rtf", Word::Rtf}, {"fonttbl", Word::FontTable}, {"falt", Word::FontFamily}, {"colortbl", Word::ColorTable}, {"field", Word::Field},
        {"fldinst", Word::FieldInstruction}, {"fldrslt", Word::FieldResult}, {"NeXTGraphic", Word::NeXTGraphic},
        {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
        {"ansicpg", Word::AnsiCodePage}, {"deff", Word::DefaultFont}, {"uc", Word::Uc}, {"u", Word::U},
        {"bin", Word::Bin}, {"f", Word::F}, {"fs", Word::Fs}, {"fsmilli", Word::FsMilli}, {"b", Word::B},
        {"i", Word::I}, {"ul", Word::Ul}, {"uld", Word::Ul}, {"uldb", Word::Ul}, {"ulw", Word::Ul},
        {"ulth", Word::Ul}, {"uldash", Word::Ul}, {"ulwave", Word::Ul}, {"ulnone", Word::UlNone},
        {"strike", Word::Strike}, {"striked", Word::Strike}, {"cf", Word::Cf}, {"plain", Word::Plain},
        {"fcharset", Word::FCharset}, {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
        {"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc}, {"qj", Word::Qj},
        {"qnatural", Word::QNatural}, {"fi", Word::Fi}, {"li", Word::Li}, {"ri", Word::Ri},
        {"slleading", Word::SlLeading}, {"sa", Word::Sa}, {"pardeftab", Word::PardefTab}, {"tx", Word::Tx},
        {"width", Word::Width}, {"height", Word::Height}, {"par", Word::Par}, {"sect", Word::Par},
        {"row", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"cell", Word::Tab}, {"page", Word::Page},
    };
    for (const auto& [name, word] : plain) t.emplace(name, WordInfo{word});
    const std::pair<const char*, char16_t> characters[] = {
        {"emdash", 0x2014},   {"endash", 0x2013},    {"bullet", 0x2022}, {"lquote", 0x2018},
        {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005},   {"zwj", 0x200D},    {"zwnj", 0x200C},
        {"ltrmark", 0x200E},  {"rtlmark", 0x200F},
    };
    for (const auto& [name, c] : characters) t.emplace(name, WordInfo{Word::Char, c});
  });
  return table;
}

// Windows code page 1252, the common case, decoded without a converter.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int codePageOfCharset(int charset) {
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 0;  // ANSI, default, symbol: the document's code page
  }
}

QByteArray converterName(int codePage) {
  switch (codePage) {
    case 10000: return "macintosh";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 65001: return "UTF-8";
    default: break;
  }
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
  if (codePage == 874) return "windows-874";
  return "cp" + QByteArray::number(codePage);
}

// The decoded text, grown a character or a stretch of ASCII at a time, thousands of times per note:
// QString's appends check for sharing and room and convert on every call, so characters go in through
// a raw pointer instead.
class TextBuffer {
 public:
  void reserve(qsizetype n) { grow(n); }
  qsizetype size() const { return size_; }
  void append(char16_t c) {
    if (size_ == capacity_) grow(capacity_ * 2 + 16);
    units_[size_++] = c;
  }
  void appendAscii(const char* from, qsizetype n) {
    if (capacity_ - size_ < n) grow(std::max(capacity_ * 2, size_ + n));
    char16_t* to = units_ + size_;
    qsizetype i = 0;
#ifdef __SSE2__
    for (; n - i >= 16; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    }
#endif
    for (; i < n; ++i) to[i] = char16_t(static_cast<unsigned char>(from[i]));
    size_ += n;
  }
  char16_t* data() { return units_; }
  QString take() {
    text_.resize(size_);
    units_ = nullptr;
    size_ = capacity_ = 0;
    return std::move(text_);
  }

 private:
  void grow(qsizetype capacity) {
    text_.resize(capacity);
    units_ = reinterpret_cast<char16_t*>(text_.data());
    capacity_ = capacity;
  }
  QString text_;
  char16_t* units_ = nullptr;
  qsizetype size_ = 0;
  qsizetype capacity_ = 0;
};

class Parser {
 public:
  explicit Parser(const QByteArray& bytes)
      : p_(bytes.constData()), end_(bytes.constData() + bytes.size()) {
    text_.reserve(bytes.size());
    // Room for a change of style every 8 bytes of file, as far as a note's text goes.
    spans_.reserve(std::size_t(std::min<qsizetype>(bytes.size() / 8, qsizetype(1) << 16)));
  }

  AttributedString run();
  QString warning() const { return warnings_.join(QStringLiteral("; ")); }

 private:
  // --- reading
  void controlWord();
  void controlSymbol(char c);
  void openGroup();
  void closeGroup();
  void skipGroup();
  void plainBytes();

  // --- text
  void put(char16_t c);
  void putDecoded(QStringView s) {
    for (QChar c : s) put(c.unicode());
  }
  void addByte(char b);
  // Decodes the bytes held for the current code page; nearly always there are none.
  void flushBytes() {
    if (!pendingBytes_.isEmpty()) decodePendingBytes();
  }
  void decodePendingBytes();
  void unicode(long value);
  void appendText(char16_t c, const CharFormat& format);
  void appendAscii(const char* from, const char* to, const CharFormat& format);

  // --- tables and formatting
  void commitFont();
  void commitColor();
  void setParagraph(const std::function<void(ParagraphStyle&)>& change);
  int codePageForText() const;
  TextAttributes attributesOf(const CharFormat& format);
  Font fontOf(int number);
  void warn(const QString& what) {
    if (warnings_.size() < 8 && !warnings_.contains(what)) warnings_ << what;
  }

  State& state() { return stack_.back(); }

  const char* p_;
  const char* end_;
  std::vector<State> stack_;
  int overflow_ = 0;         // groups opened beyond kMaxDepth and not yet closed
  bool nextIsIgnorable_ = false;  // \* seen
  bool done_ = false;
  int skipCount_ = 0;        // fallback characters still to skip after \uN

  int documentCodePage_ = 1252;
  int defaultFont_ = -1;
  QByteArray pendingBytes_;
  int pendingCodePage_ = 0;
  std::map<int, std::unique_ptr<QStringDecoder>> decoders_;

  TextBuffer text_;
  bool surrogates_ = false;  // text_ holds a surrogate unit, which may be unpaired
  std::vector<std::pair<int, CharFormat>> spans_;

  // font table
  QHash<int, int> fontIndex_;  // \fN number -> index in fonts_
  // The code page of each of the first fonts by number, -1 where there is none: looked up on every \f.
  std::array<int, 256> smallFontCodePage_ = [] {
    std::array<int, 256> none;
    none.fill(-1);
    return none;
  }();
  std::vector<FontEntry> fonts_;
  int fontNumber_ = -1;
  int fontCharset_ = 0;
  QString fontName_;
  QString fontFamily_;
  // colour table
  std::vector<std::optional<QColor>> colors_;
  int red_ = -1, green_ = -1, blue_ = -1;
  // everything else a character can point to
  std::vector<QString> links_;
  std::vector<Field> fields_;
  std::vector<ParagraphStyle> paragraphs_;
  std::map<std::vector<double>, std::vector<int>> paragraphLookup_;  // by tab stops, to intern
  std::vector<Attachment> attachments_;
  QByteArray attachmentName_;
  bool attachmentNameOpen_ = false;
  int attachmentWidth_ = 0, attachmentHeight_ = 0;

  QStringList warnings_;
};

AttributedString Parser::run() {
  stack_.reserve(64);
  while (p_ < end_ && !done_) {
    const char c = *p_;
    switch (c) {
      case '\\':
        ++p_;
        if (p_ >= end_) {
          warn(QStringLiteral("backslash at the end"));
          break;
        }
        if ((*p_ >= 'a' && *p_ <= 'z') || (*p_ >= 'A' && *p_ <= 'Z')) {
          controlWord();
        } else {
          const char symbol = *p_++;
          controlSymbol(symbol);
        }
        break;
      case '{':
        ++p_;
        openGroup();
        break;
      case '}':
        ++p_;
        closeGroup();
        break;
      case '\r':
      case '\n':
      case '\0':
        ++p_;  // not text in RTF
        break;
      default:
        if (stack_.empty()) {
          ++p_;  // before the document group
        } else {
          plainBytes();
        }
        break;
    }
  }
  flushBytes();
  if (!stack_.empty() || overflow_ > 0) warn(QStringLiteral("%1 groups left open").arg(stack_.size() + std::size_t(overflow_)));

  // Unpaired surrogates are not text; they would turn into garbage on the way to UTF-8.
  char16_t* units = text_.data();
  for (qsizetype i = 0, n = surrogates_ ? text_.size() : 0; i < n; ++i) {
    if (!QChar::isSurrogate(units[i])) continue;
    if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
      ++i;
    } else {
      units[i] = 0xFFFD;
    }
  }

  std::vector<std::pair<int, AttributedString::SharedAttributes>> runs;
  runs.reserve(spans_.size());
  // A note uses a handful of formats over and over; work each out once and let its runs share it.
  // Formats that come to the same attributes share them too, so that neighbours merge cheaply.
  std::vector<std::pair<CharFormat, AttributedString::SharedAttributes>> known;
  bool distinct = true;  // equal attributes share one pointer, until the list of known formats overflows
  // Where in `known` each format was last found, by a hash of it, -1 for none: runs go back and forth
  // between a few formats, and this spares going through the list for each.
  std::array<int, 32> lastSeen;
  lastSeen.fill(-1);
  for (const auto& span : spans_) {
    const CharFormat& format = span.second;  // not a structured binding: lambdas below capture it
    int& seen = lastSeen[hashOf(format) % lastSeen.size()];
    if (seen < 0 || !(known[std::size_t(seen)].first == format)) {
      auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == format; });
      if (it == known.end()) {
        if (known.size() >= 64) {
          known.clear();
          lastSeen.fill(-1);
          distinct = false;
        }
        TextAttributes attributes = attributesOf(format);
        const auto same = std::find_if(known.begin(), known.end(), [&](const auto& k) { return *k.second == attributes; });
        known.emplace_back(format, same != known.end() ? same->second : AttributedString::share(std::move(attributes)));
        it = known.end() - 1;
      }
      seen = int(it - known.begin());
    }
    runs.emplace_back(span.first, known[std::size_t(seen)].second);
  }
  return AttributedString::fromSharedRuns(text_.take(), std::move(runs), distinct);
}

void Parser::openGroup() {
  flushBytes();
  if (stack_.empty()) {
    stack_.push_back(State{});
    return;
  }
  skipCount_ = 0;  // a group ends fallback skipping
  if (int(stack_.size()) >= kMaxDepth) {
    if (overflow_ == 0) warn(QStringLiteral("groups nested deeper than %1 read flat").arg(kMaxDepth));
    ++overflow_;
    return;
  }
  State inner = state();
  inner.textStart = int(text_.size());
  inner.dropText = false;
  stack_.push_back(inner);
}

void Parser::closeGroup() {
  flushBytes();
  skipCount_ = 0;
  nextIsIgnorable_ = false;
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (stack_.empty()) return;
  const State closing = stack_.back();
  stack_.pop_back();
  if (stack_.empty()) {
    done_ = true;  // the document group ended; whatever follows is not part of it
    return;
  }
  State& outer = state();
  if (closing.dest == Dest::FontTable && outer.dest == Dest::FontTable) commitFont();
  if (closing.dest == Dest::Attachment && outer.dest != Dest::Attachment) {
    QByteArray name = attachmentName_;
    while (!name.isEmpty() && (name.endsWith(' ') || name.endsWith('\n') || name.endsWith('\r'))) name.chop(1);
    attachments_.push_back(Attachment{QString::fromUtf8(name), {}, attachmentWidth_, attachmentHeight_});
    const bool wrapped = stack_.size() > 1 && outer.textStart == int(text_.size()) && !outer.dropText;
    CharFormat format = outer.format;
    format.attachment = int(attachments_.size()) - 1;
    appendText(AttributedString::kAttachmentCharacter.unicode(), format);
    // The wrapping group holds a placeholder character for readers that do not know attachments.
    if (wrapped) outer.dropText = true;
  }
}

// Consumes the rest of a group whose contents we do not read, and closes it.
void Parser::skipGroup() {
  flushBytes();
  int depth = 1;
  while (p_ < end_) {
    const char c = *p_++;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) {
        closeGroup();
        return;
      }
    } else if (c == '\\' && p_ < end_) {
      if (end_ - p_ >= 3 && std::string_view(p_, 3) == "bin") {
        const char* q = p_ + 3;
        long n = 0;
        while (q < end_ && *q >= '0' && *q <= '9') {
          n = std::min<long>(n * 10 + (*q - '0'), 1L << 40);
          ++q;
        }
        if (q < end_ && *q == ' ') ++q;
        p_ = q + std::min<long>(n, end_ - q);
      } else {
        ++p_;  // an escaped brace or backslash, or the first letter of a word
      }
    }
  }
  warn(QStringLiteral("truncated inside a skipped group"));
}

// Bytes that end a stretch of plain text: control words and symbols, groups, and the line ends and
// NULs that are no text in RTF.
constexpr bool endsPlainText(unsigned char c) { return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0'; }

// ASCII that goes to the text as it stands, which is the same in every code page.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x80; ++c) table[std::size_t(c)] = !endsPlainText((unsigned char)c);
  return table;
}();

// Where the plain ASCII that starts at `from` ends: the first byte that is no such text, or `to`.
const char* plainAsciiEnd(const char* from, const char* to) {
#ifdef __SSE2__
  // Sixteen bytes at a time: a note's text is mostly long stretches of it.
  while (to - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('{'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('}')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
    // The high bit marks the bytes beyond ASCII.
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(stops, v)));
    if (mask != 0) return from + __builtin_ctz(mask);
    from += 16;
  }
#endif
  while (from < to && kPlainAscii[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

void Parser::plainBytes() {
  // The common case: a stretch of ordinary text in the text destination, appended in one go.
  const char* q = p_;
  while (q < end_ && !endsPlainText(static_cast<unsigned char>(*q))) {
    if (skipCount_ == 0 && pendingBytes_.isEmpty() && kPlainAscii[static_cast<unsigned char>(*q)]) {
      const State& s = state();
      if (s.dest == Dest::Text || (s.dest == Dest::FieldInstruction && s.field >= 0)) {
        const char* ascii = plainAsciiEnd(q, end_);
        if (s.dest == Dest::Text) {
          if (!s.dropText) appendAscii(q, ascii, s.format);
        } else {
          QString& instruction = fields_[std::size_t(s.field)].instruction;
          const qsizetype room = std::max<qsizetype>(0, kMaxFieldInstruction - instruction.size());
          instruction.append(QLatin1String(q, std::min<qsizetype>(room, ascii - q)));
        }
        q = ascii;
        continue;
      }
    }
    const char b = *q++;
    if (skipCount_ > 0) {
      --skipCount_;
      continue;
    }
    if (static_cast<unsigned char>(b) >= 0x80) {
      addByte(b);
    } else {
      flushBytes();
      put(char16_t(static_cast<unsigned char>(b)));
    }
  }
  p_ = q;
}

void Parser::controlSymbol(char c) {
  if (c == '\'') {
    // \'hh: one byte in the current code page
    auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    if (end_ - p_ < 2 || hex(p_[0]) < 0 || hex(p_[1]) < 0) {
      warn(QStringLiteral("bad \\' escape"));
      return;
    }
    const char byte = char(hex(p_[0]) * 16 + hex(p_[1]));
    p_ += 2;
    if (skipCount_ > 0) {
      --skipCount_;
      return;
    }
    addByte(byte);
    return;
  }
  flushBytes();
  if (skipCount_ > 0) {
    --skipCount_;
    return;
  }
  switch (c) {
    case '\\':
    case '{':
    case '}': put(char16_t(c)); break;
    case '\n':
    case '\r': put(u'\n'); break;
    case '~': put(0x00A0); break;
    case '_': put(0x2011); break;
    case '*': nextIsIgnorable_ = true; break;
    default: break;  // \- \: \| and the unknown ones
  }
}

// The letters of control words.
constexpr std::array<bool, 256> kLetter = [] {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[std::size_t(c)] = table[std::size_t(c - 'a' + 'A')] = true;
  return table;
}();

void Parser::controlWord() {
  const char* nameStart = p_;
  std::uint32_t hashed = WordTable::kHashStart;
  while (p_ < end_ && kLetter[static_cast<unsigned char>(*p_)]) hashed = WordTable::hashStep(hashed, *p_++);
  const std::string_view name(nameStart, std::size_t(p_ - nameStart));
  bool hasParam = false;
  long param = 0;
  bool negative = false;
  if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9') {
    negative = true;
    ++p_;
  }
  while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    hasParam = true;
    param = std::min<long>(param * 10 + (*p_ - '0'), 1L << 31);  // saturates; digits beyond are eaten
    ++p_;
  }
  if (negative) param = -param;
  if (p_ < end_ && *p_ == ' ') ++p_;

  const bool ignorable = nextIsIgnorable_;
  nextIsIgnorable_ = false;
  if (stack_.empty()) return;

  const WordInfo* found = name.size() <= 32 ? words().find(name, hashed) : nullptr;
  const Word word = found ? found->word : Word::Skip;
  const bool known = found != nullptr;

  if (word == Word::Bin) {
    flushBytes();
    const long n = std::clamp<long>(hasParam ? param : 0, 0, end_ - p_);
    if (hasParam && param > end_ - p_) warn(QStringLiteral("\\bin past the end"));
    p_ += n;
    return;
  }
  if (word == Word::U) {
    unicode(param);
    return;
  }
  flushBytes();
  if (skipCount_ > 0) {
    --skipCount_;  // a control word in the fallback text counts as one character
    return;
  }

  State& s = state();
  auto clampInt = [](long v, long lo, long hi) { return int(std::clamp(v, lo, hi)); };
  const int value = clampInt(param, -(1L << 30), 1L << 30);
  const bool on = !hasParam || param != 0;
  const long long twips = std::clamp<long>(param, -kMaxTwips, kMaxTwips);  // paragraph measures
  // The document group itself is never skipped, whatever a stray destination word says.
  const bool inner = stack_.size() > 1;
  if (word == Word::FontFamily && s.dest == Dest::FontTable) {
    s.dest = Dest::FontFamily;
    fontFamily_.clear();
    return;
  }
  if (ignorable && word != Word::FieldInstruction && word != Word::NeXTGraphic) {
    if (inner) skipGroup();
    return;
  }
  if (s.dest == Dest::Attachment) {
    // The name runs up to the first control word.
    attachmentNameOpen_ = false;
    if (word == Word::Width) attachmentWidth_ = value;
    if (word == Word::Height) attachmentHeight_ = value;
    return;
  }
  if (!known) return;  // unknown words are ignored
  if (word == Word::Uc) {
    s.uc = clampInt(param, 0, 16);  // in every destination: it governs how \u is read there
    return;
  }

  if (s.dest == Dest::ColorTable) {
    switch (word) {
      case Word::Red: red_ = clampInt(param, 0, 255); return;
      case Word::Green: green_ = clampInt(param, 0, 255); return;
      case Word::Blue: blue_ = clampInt(param, 0, 255); return;
      default: break;
    }
  }
  if (s.dest == Dest::FontTable) {
    switch (word) {
      case Word::F:
        if (fontNumber_ >= 0 && !fontName_.trimmed().isEmpty()) commitFont();
        fontNumber_ = value;
        fontName_.clear();
        fontCharset_ = 0;
        return;
      case Word::FCharset: fontCharset_ = value; return;
      default: return;  // family classes, pitch, and the rest
    }
  }
  switch (word) {
    case Word::Skip:
      if (inner) skipGroup();
      return;
    case Word::FontTable:
      s.dest = Dest::FontTable;
      fontNumber_ = -1;
      fontName_.clear();
      return;
    case Word::ColorTable:
      s.dest = Dest::ColorTable;
      red_ = green_ = blue_ = -1;
      return;
    case Word::Field:
      fields_.push_back({});
      s.field = int(fields_.size()) - 1;
      return;
    case Word::FieldInstruction:
      if (s.field < 0) {
        if (inner) skipGroup();
      } else {
        s.dest = Dest::FieldInstruction;
      }
      return;
    case Word::FieldResult: {
      s.dest = Dest::Text;
      if (s.field < 0) return;
      // HYPERLINK "url" (switches such as \l may follow the url)
      QStringView instruction = QStringView(fields_[std::size_t(s.field)].instruction).trimmed();
      // Compared by hand: Qt's case-insensitive comparison costs more than the rest of a link.
      constexpr std::string_view kHyperlink = "HYPERLINK";
      if (instruction.size() < qsizetype(kHyperlink.size())) return;
      for (std::size_t i = 0; i < kHyperlink.size(); ++i) {
        const char16_t c = instruction[qsizetype(i)].unicode();
        if ((c >= u'a' && c <= u'z' ? c - 32 : c) != char16_t(kHyperlink[i])) return;
      }
      instruction = instruction.mid(qsizetype(kHyperlink.size())).trimmed();
      QStringView url;
      if (instruction.startsWith(QLatin1Char('"'))) {
        const qsizetype close = instruction.indexOf(QLatin1Char('"'), 1);
        url = instruction.mid(1, close < 0 ? -1 : close - 1);
      } else {
        const qsizetype space = instruction.indexOf(QLatin1Char(' '));
        url = space < 0 ? instruction : instruction.left(space);
      }
      if (url.isEmpty()) return;
      if (links_.empty() || links_.back() != url) links_.push_back(url.toString());
      s.format.link = int(links_.size()) - 1;
      return;
    }
    case Word::NeXTGraphic:
      s.dest = Dest::Attachment;
      attachmentName_.clear();
      attachmentNameOpen_ = true;
      attachmentWidth_ = attachmentHeight_ = 0;
      return;
    case Word::Ansi: documentCodePage_ = 1252; return;
    case Word::Mac: documentCodePage_ = 10000; return;
    case Word::Pc: documentCodePage_ = 437; return;
    case Word::Pca: documentCodePage_ = 850; return;
    case Word::AnsiCodePage: documentCodePage_ = value; return;
    case Word::DefaultFont: defaultFont_ = value; return;
    case Word::F: {
      s.format.font = value;
      if (value >= 0 && value < int(smallFontCodePage_.size())) {
        s.fontCodePage = std::max(0, smallFontCodePage_[std::size_t(value)]);
      } else {
        const auto it = fontIndex_.constFind(value);
        s.fontCodePage = it == fontIndex_.constEnd() ? 0 : fonts_[std::size_t(*it)].codePage;
      }
      return;
    }
    case Word::Fs: s.format.sizeMilli = hasParam ? clampInt(param, 0, 2 * 100000) * 500 : 24 * 500; return;
    case Word::FsMilli: s.format.sizeMilli = clampInt(param, 0, 100000000); return;
    case Word::B: s.format.bold = on ? 1 : 0; return;
    case Word::I: s.format.italic = on ? 1 : 0; return;
    case Word::Ul: s.format.underline = on; return;
    case Word::UlNone: s.format.underline = false; return;
    case Word::Strike: s.format.strike = on; return;
    case Word::Cf: s.format.color = std::max(0, value); return;
    case Word::Plain:
      s.format.font = -1;
      s.format.sizeMilli = -1;
      s.format.bold = s.format.italic = -1;
      s.format.underline = s.format.strike = false;
      s.fontCodePage = 0;
      return;
    case Word::Pard: s.format.paragraph = -1; return;
    case Word::Ql: setParagraph([](ParagraphStyle& p) { p.alignment = ParagraphStyle::Alignment::Left; }); return;
    case Word::Qr: setParagraph([](ParagraphStyle& p) { p.alignment = ParagraphStyle::Alignment::Right; }); return;
    case Word::Qc: setParagraph([](ParagraphStyle& p) { p.alignment = ParagraphStyle::Alignment::Center; }); return;
    case Word::Qj: setParagraph([](ParagraphStyle& p) { p.alignment = ParagraphStyle::Alignment::Justified; }); return;
    case Word::QNatural: setParagraph([](ParagraphStyle& p) { p.alignment = ParagraphStyle::Alignment::Natural; }); return;
    case Word::Fi:
      // \fi is relative to \li; the style keeps the first line's indent absolute. Worked out in whole
      // twips, so that the same file always gives the same numbers.
      setParagraph([twips](ParagraphStyle& p) {
        p.firstLineHeadIndent = double(std::llround(p.headIndent * 20) + twips) / 20.0;
      });
      return;
    case Word::Li:
      setParagraph([twips](ParagraphStyle& p) {
        const long long offset = std::llround(p.firstLineHeadIndent * 20) - std::llround(p.headIndent * 20);
        p.headIndent = double(twips) / 20.0;
        p.firstLineHeadIndent = double(twips + offset) / 20.0;
      });
      return;
    case Word::Ri: setParagraph([twips](ParagraphStyle& p) { p.tailIndent = double(-twips) / 20.0; }); return;
    case Word::SlLeading: setParagraph([twips](ParagraphStyle& p) { p.lineSpacing = double(twips) / 20.0; }); return;
    case Word::Sa: setParagraph([twips](ParagraphStyle& p) { p.paragraphSpacing = double(twips) / 20.0; }); return;
    case Word::PardefTab: setParagraph([twips](ParagraphStyle& p) { p.defaultTabInterval = double(twips) / 20.0; }); return;
    case Word::Tx:
      setParagraph([this, twips](ParagraphStyle& p) {
        if (int(p.tabStops.size()) < kMaxTabStops) {
          p.tabStops.push_back(double(twips) / 20.0);
        } else {
          warn(QStringLiteral("too many tab stops"));
        }
      });
      return;
    case Word::Par: put(u'\n'); return;
    case Word::Line: put(0x2028); return;
    case Word::Tab: put(u'\t'); return;
    case Word::Page: put(0x000C); return;
    case Word::Char: put(found->character); return;
    default: return;  // \rtf, colour components outside the colour table, ...
  }
}

void Parser::unicode(long value) {
  flushBytes();
  if (skipCount_ > 0) {
    --skipCount_;
    return;
  }
  // Written signed by many writers: \u-10179 is U+D83D.
  if (value < 0) value += 65536;
  const char16_t unit = value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD);
  if (state().dest == Dest::Attachment) {
    if (attachmentNameOpen_ && attachmentName_.size() < kMaxAttachmentName) {
      attachmentName_ += QString(QChar(unit)).toUtf8();
    }
  } else {
    put(unit);
  }
  skipCount_ = state().uc;
}

void Parser::appendText(char16_t c, const CharFormat& format) {
  if (spans_.empty() || !(spans_.back().second == format)) spans_.push_back({0, format});
  ++spans_.back().first;
  surrogates_ = surrogates_ || QChar::isSurrogate(c);
  text_.append(c);
}

void Parser::appendAscii(const char* from, const char* to, const CharFormat& format) {
  if (spans_.empty() || !(spans_.back().second == format)) spans_.push_back({0, format});
  spans_.back().first += int(to - from);
  text_.appendAscii(from, qsizetype(to - from));
}

void Parser::put(char16_t c) {
  State& s = state();
  switch (s.dest) {
    case Dest::Text:
      if (!s.dropText) appendText(c, s.format);
      return;
    case Dest::FontTable:
      if (c == u';') {
        commitFont();
      } else if (fontName_.size() < kMaxFontName) {
        fontName_.append(QChar(c));
      }
      return;
    case Dest::FontFamily:
      if (fontFamily_.size() < kMaxFontName) fontFamily_.append(QChar(c));
      return;
    case Dest::ColorTable:
      if (c == u';') commitColor();
      return;
    case Dest::FieldInstruction:
      if (s.field >= 0 && fields_[std::size_t(s.field)].instruction.size() < kMaxFieldInstruction) {
        fields_[std::size_t(s.field)].instruction.append(QChar(c));
      }
      return;
    case Dest::Attachment:
      if (attachmentNameOpen_ && attachmentName_.size() < kMaxAttachmentName) {
        attachmentName_ += QString(QChar(c)).toUtf8();
      }
      return;
  }
}

int Parser::codePageForText() const {
  const State& s = stack_.back();
  if (s.dest == Dest::FontTable || s.dest == Dest::FontFamily) {
    const int fromCharset = codePageOfCharset(fontCharset_);
    return fromCharset ? fromCharset : documentCodePage_;
  }
  return s.fontCodePage ? s.fontCodePage : documentCodePage_;
}

void Parser::addByte(char b) {
  if (stack_.empty()) return;
  if (state().dest == Dest::Attachment) {
    // Attachment names are UTF-8 whatever the code page says.
    if (attachmentNameOpen_ && attachmentName_.size() < kMaxAttachmentName) attachmentName_ += b;
    return;
  }
  const int codePage = codePageForText();
  if (!pendingBytes_.isEmpty() && pendingCodePage_ != codePage) flushBytes();
  if (codePage == 1252 && pendingBytes_.isEmpty()) {
    const auto u = static_cast<unsigned char>(b);
    put(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    return;
  }
  pendingCodePage_ = codePage;
  pendingBytes_ += b;
}

void Parser::decodePendingBytes() {
  const QByteArray bytes = std::exchange(pendingBytes_, QByteArray());
  auto& decoder = decoders_[pendingCodePage_];
  if (!decoder) {
    decoder = std::make_unique<QStringDecoder>(converterName(pendingCodePage_).constData(),
                                               QStringConverter::Flag::Stateless);
    if (!decoder->isValid()) warn(QStringLiteral("unknown code page %1 read as 1252").arg(pendingCodePage_));
  }
  if (!decoder->isValid()) {
    for (char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      put(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    }
    return;
  }
  const QString decoded = decoder->decode(bytes);
  putDecoded(decoded);
}

void Parser::commitFont() {
  // Control characters are no part of a font name (and the writer could not write them back).
  fontName_.removeIf([](QChar c) { return c.unicode() < 0x20; });
  fontFamily_.removeIf([](QChar c) { return c.unicode() < 0x20; });
  const QString name = fontName_.trimmed();
  const QString family = fontFamily_.trimmed();
  fontName_.clear();
  fontFamily_.clear();
  if (fontNumber_ < 0 || name.isEmpty()) return;
  if (int(fonts_.size()) >= kMaxTableEntries) {
    warn(QStringLiteral("font table too long"));
    return;
  }
  fontIndex_.insert(fontNumber_, int(fonts_.size()));
  fonts_.push_back(FontEntry{name, family, codePageOfCharset(fontCharset_), std::nullopt});
  if (fontNumber_ < int(smallFontCodePage_.size())) smallFontCodePage_[std::size_t(fontNumber_)] = fonts_.back().codePage;
  fontNumber_ = -1;
}

void Parser::commitColor() {
  if (int(colors_.size()) >= kMaxTableEntries) {
    warn(QStringLiteral("colour table too long"));
    return;
  }
  if (red_ < 0 && green_ < 0 && blue_ < 0) {
    colors_.push_back(std::nullopt);  // the "auto" colour
  } else {
    colors_.push_back(QColor(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
  }
  red_ = green_ = blue_ = -1;
}

void Parser::setParagraph(const std::function<void(ParagraphStyle&)>& change) {
  State& s = state();
  ParagraphStyle style = s.format.paragraph >= 0 ? paragraphs_[std::size_t(s.format.paragraph)] : ParagraphStyle{};
  change(style);
  if (style == ParagraphStyle{}) {
    s.format.paragraph = -1;
    return;
  }
  std::vector<int>& sameTabs = paragraphLookup_[style.tabStops];
  for (int index : sameTabs) {
    if (paragraphs_[std::size_t(index)] == style) {
      s.format.paragraph = index;
      return;
    }
  }
  if (int(paragraphs_.size()) >= kMaxParagraphStyles) {
    warn(QStringLiteral("too many paragraph styles"));
    return;
  }
  paragraphs_.push_back(style);
  sameTabs.push_back(int(paragraphs_.size()) - 1);
  s.format.paragraph = int(paragraphs_.size()) - 1;
}

Font Parser::fontOf(int number) {
  auto it = fontIndex_.constFind(number);
  if (it == fontIndex_.constEnd()) it = fontIndex_.constFind(defaultFont_);
  if (it == fontIndex_.constEnd()) {
    static const Font fallback = Font::named(QString(), 12.0);
    return fallback;
  }
  FontEntry& entry = fonts_[std::size_t(*it)];
  if (!entry.font) {
    entry.font = Font::named(entry.name, 12.0);
    if (!entry.family.isEmpty()) entry.font->family = entry.family;
  }
  return *entry.font;
}

TextAttributes Parser::attributesOf(const CharFormat& f) {
  TextAttributes a;
  if (f.font >= 0 || f.sizeMilli >= 0 || f.bold == 1 || f.italic == 1) {
    const Font base = fontOf(f.font);
    const bool bold = f.bold < 0 ? base.bold : f.bold == 1;
    const bool italic = f.italic < 0 ? base.italic : f.italic == 1;
    a.font = base.withSize(f.sizeMilli >= 0 ? f.sizeMilli / 1000.0 : 12.0).withTraits(bold, italic);
  }
  if (f.color > 0 && f.color < int(colors_.size()) && colors_[std::size_t(f.color)]) {
    a.foregroundColor = colors_[std::size_t(f.color)];
  }
  if (f.link >= 0) a.link = links_[std::size_t(f.link)];
  if (f.paragraph >= 0) a.paragraphStyle = paragraphs_[std::size_t(f.paragraph)];
  if (f.attachment >= 0) a.attachment = attachments_[std::size_t(f.attachment)];
  if (f.underline) a.extras.insert(QLatin1String(kUnderlineKey), 1);
  if (f.strike) a.extras.insert(QLatin1String(kStrikethroughKey), 1);
  return a;
}

}  // namespace

std::optional<AttributedString> read(const QByteArray& rtf, QString* warning) {
  if (warning) warning->clear();
  qsizetype start = 0;
  if (rtf.startsWith("\xEF\xBB\xBF")) start = 3;
  while (start < rtf.size() && (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n')) ++start;
  if (start == rtf.size()) return AttributedString();
  if (!QByteArrayView(rtf).sliced(start).startsWith("{\\rtf")) {
    QLOG_DEBUG("not RTF: the data does not start with {{\\rtf");
    return std::nullopt;
  }
  const QByteArray body = start == 0 ? rtf : rtf.mid(start);  // the parser points into it
  Parser parser(body);
  AttributedString result = parser.run();
  const QString problems = parser.warning();
  if (!problems.isEmpty()) {
    QLOG_INFO("damaged RTF read as far as possible: {}", problems);
    if (warning) *warning = problems;
  }
  return result;
}

}  // namespace quillet::RTFReader
