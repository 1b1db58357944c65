#include "platform/text/Font.h"

#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <array>
#include <cstring>
#include <string_view>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace quillet {
namespace {

struct Traits {
  QString family;
  bool bold = false;
  bool italic = false;
  QString style;  // the installed face's style name under `family`; empty for the others
};

// The faces that files from a Mac name most often, which are rarely installed here: their names must
// survive a load and save unchanged.
struct KnownFamily {
  const char* family;
  std::array<const char*, 4> faces;  // regular, bold, italic, bold italic
};
// A name may fill several slots of a family. Searches by name stop at the first one, so
// "LucidaGrande-Bold", in slots 1 and 3, reads as bold and not italic.
constexpr KnownFamily kKnownFamilies[] = {
    {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Helvetica Neue", {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Italic", "HelveticaNeue-BoldItalic"}},
    {"Times", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"Times New Roman",
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"Courier New", {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
    {"Arial", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {"Menlo", {"Menlo-Regular", "Menlo-Bold", "Menlo-Italic", "Menlo-BoldItalic"}},
    {"Monaco", {"Monaco", "Monaco", "Monaco", "Monaco"}},
    {"Lucida Grande", {"LucidaGrande", "LucidaGrande-Bold", "LucidaGrande", "LucidaGrande-Bold"}},
    // The task-box font has a single face.
    {"Zereredore", {"Zereredore-Regular", "Zereredore-Regular", "Zereredore-Regular", "Zereredore-Regular"}},
};

// Bit 0 is bold and bit 1 is italic, so bold italic gives 3. The order of `faces` and the bit
// tests in knownFace depend on this.
int faceIndex(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

std::optional<Traits> knownFace(const QString& postScriptName) {
  for (const KnownFamily& known : kKnownFamilies) {
    for (int i = 0; i < 4; ++i) {
      if (postScriptName == QLatin1String(known.faces[std::size_t(i)])) {
        // A single-face family reports the traits of its only face.
        const std::string_view regular = known.faces[0];
        // string_view compares the text, where plain pointers would compare addresses. Monaco
        // passes this test and gets no traits; Lucida Grande does not, because its bold name
        // differs.
        if (regular == known.faces[1] && regular == known.faces[2]) return Traits{QLatin1String(known.family)};
        return Traits{QLatin1String(known.family), (i & 1) != 0, (i & 2) != 0};
      }
    }
  }
  return std::nullopt;
}

// Unlike knownFace, this ignores case: "arial" with bold gives "Arial-BoldMT".
std::optional<QString> knownPostScriptName(const QString& family, bool bold, bool italic) {
  for (const KnownFamily& known : kKnownFamilies) {
    if (family.compare(QLatin1String(known.family), Qt::CaseInsensitive) == 0) {
      return QLatin1String(known.faces[std::size_t(faceIndex(bold, italic))]);
    }
  }
  return std::nullopt;
}

// The result is empty when the family consists of dropped characters only, such as "()";
// withFamily checks for that.
QString compact(const QString& family) {
  // PostScript names have no blanks and none of these delimiters. (They are ASCII too, but a family
  // in another script keeps its letters, so that its name still leads back to it.)
  QString out;
  out.reserve(family.size());
  for (QChar c : family) {
    if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"[](){}<>/%;\\").contains(c)) continue;
    out += c;
  }
  return out;
}

// The words match anywhere in the style, so "CondensedBlack" counts as bold.
bool styleIsBold(const QString& style) {
  for (const char* word : {"bold", "black", "heavy", "semibold", "demibold", "demi", "extrabold", "ultrabold"}) {
    if (style.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool styleIsItalic(const QString& style) {
  return style.contains(QLatin1String("italic"), Qt::CaseInsensitive) ||
         style.contains(QLatin1String("oblique"), Qt::CaseInsensitive);
}

// A string that is nothing but the suffix stays whole, so a non-empty name never becomes empty
// here.
QString stripSuffix(QString s, const char* suffix) {
  if (s.size() > qsizetype(std::strlen(suffix)) && s.endsWith(QLatin1String(suffix))) s.chop(qsizetype(std::strlen(suffix)));
  return s;
}

// The "Family-Style" naming rule, for fonts that are neither installed nor known.
Traits byNamingRule(const QString& postScriptName) {
  // The last dash separates the style: "Foo-Bar-BoldMT" gives the family "Foo-Bar" and the style
  // "Bold". A dash in first place separates nothing, so "-Bold" is all family and has no traits.
  const qsizetype dash = postScriptName.lastIndexOf(QLatin1Char('-'));
  QString base = dash > 0 ? postScriptName.left(dash) : postScriptName;
  const QString style = dash > 0 ? stripSuffix(postScriptName.mid(dash + 1), "MT") : QString();
  // "MT" has to go before "PS": "FooPSMT" becomes "FooPS" and then "Foo", while the other order
  // would stop at "FooPS".
  base = stripSuffix(stripSuffix(base, "MT"), "PS").trimmed();
  // Trimming can empty a base made of blanks; the full name then serves as the family.
  if (base.isEmpty()) base = postScriptName;
  return Traits{base, styleIsBold(style), styleIsItalic(style)};
}

class FontConfig {
 public:
  static FontConfig& instance() {
    static FontConfig config;
    return config;
  }

  // The installed face with this PostScript name.
  std::optional<Traits> face(const QString& postScriptName) {
    std::lock_guard lock(mutex_);
    // A stored nullopt is a hit too: it means the name was looked up and not found, and it spares
    // asking fontconfig again.
    if (auto it = faces_.constFind(postScriptName); it != faces_.constEnd()) return *it;
    std::optional<Traits> result = lookUpFace(postScriptName);
    if (faces_.size() >= kMaxCached) faces_.clear();  // names come from files: keep the memory bounded
    faces_.insert(postScriptName, result);
    return result;
  }

  // The PostScript name of the installed face of `family` that fontconfig picks for these traits.
  std::optional<QString> postScriptName(const QString& family, bool bold, bool italic) {
    std::lock_guard lock(mutex_);
    // The digit is the faceIndex, 0 to 3, so each combination of traits has its own entry. Case
    // counts in the key although the lookup ignores it, which only costs a second entry.
    const QString key = family + QLatin1Char('\n') + QChar(u'0' + faceIndex(bold, italic));
    if (auto it = names_.constFind(key); it != names_.constEnd()) return *it;
    std::optional<QString> result = lookUpName(family, bold, italic);
    if (names_.size() >= kMaxCached) names_.clear();
    names_.insert(key, result);
    return result;
  }

  // Takes the lock through postScriptName, so it must not be called with mutex_ held: std::mutex
  // is not recursive.
  bool hasFamily(const QString& family) { return postScriptName(family, false, false).has_value(); }

  // The PostScript name of the installed face that `family` names with this style name.
  std::optional<QString> postScriptNameOfStyle(const QString& family, const QString& style) {
    std::lock_guard lock(mutex_);
    const QString key = family + QLatin1Char('\n') + style;
    if (auto it = styles_.constFind(key); it != styles_.constEnd()) return *it;
    std::optional<QString> result = lookUpStyle(family, style);
    if (styles_.size() >= kMaxCached) styles_.clear();
    styles_.insert(key, result);
    return result;
  }

 private:
  // If fontconfig fails to start, both lookups return nullopt and names resolve through the table
  // and the naming rule alone.
  FontConfig() : ready_(FcInit() == FcTrue) {}

  // Returns a copy, because the value belongs to the pattern and dies with it. An empty result
  // also tells the loops over families that there are no more values.
  static QString string(FcPattern* pattern, const char* object, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
  }

  // A face lists its families and style names side by side ("DejaVu Sans, DejaVu Sans Condensed" with
  // "Condensed, Book"); a family without a style name of its own takes the first one.
  static QString styleAt(FcPattern* font, int familyIndex) {
    const QString style = string(font, FC_STYLE, familyIndex);
    return style.isEmpty() ? string(font, FC_STYLE, 0) : style;
  }

  std::optional<QString> lookUpStyle(const QString& family, const QString& style) const {
    if (!ready_ || family.isEmpty() || style.isEmpty()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    // The face whose style name stands beside this family wins over one that has the style name
    // under another of its families; among equals the smallest name, so the answer is always the same.
    std::optional<QString> result;
    int resultRank = 2;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      const QString name = string(font, FC_POSTSCRIPT_NAME, 0);
      if (name.isEmpty()) continue;
      int rank = 2;
      for (int f = 0; rank > 0; ++f) {
        const QString candidate = string(font, FC_FAMILY, f);
        if (candidate.isEmpty()) break;
        if (candidate.compare(family, Qt::CaseInsensitive) != 0) continue;
        if (styleAt(font, f).compare(style, Qt::CaseInsensitive) == 0) rank = 0;
      }
      for (int s = 0; rank > 1; ++s) {
        const QString candidate = string(font, FC_STYLE, s);
        if (candidate.isEmpty()) break;
        if (candidate.compare(style, Qt::CaseInsensitive) == 0) rank = 1;
      }
      if (rank < resultRank || (rank == resultRank && rank < 2 && name < *result)) {
        result = name;
        resultRank = rank;
      }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return result;
  }

  std::optional<Traits> lookUpFace(const QString& postScriptName) const {
    if (!ready_ || postScriptName.isEmpty()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = postScriptName.toUtf8();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::optional<Traits> result;
    for (int i = 0; set && i < set->nfont && !result; ++i) {
      FcPattern* font = set->fonts[i];
      if (string(font, FC_POSTSCRIPT_NAME, 0) != postScriptName) continue;
      // A face may list several families ("DejaVu Sans", "DejaVu Sans Condensed"): take the most
      // specific one that the PostScript name spells out.
      QString family;
      int familyIndex = 0;
      for (int f = 0;; ++f) {
        const QString candidate = string(font, FC_FAMILY, f);
        if (candidate.isEmpty()) break;
        const bool spelled = postScriptName.startsWith(compact(candidate), Qt::CaseInsensitive);
        if (family.isEmpty() || (spelled && candidate.size() > family.size())) {
          family = candidate;
          familyIndex = f;
        }
      }
      int weight = FC_WEIGHT_REGULAR;
      int slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      if (!family.isEmpty())
        result = Traits{family, weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN, styleAt(font, familyIndex)};
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return result;
  }

  std::optional<QString> lookUpName(const QString& family, bool bold, bool italic) const {
    if (!ready_ || family.isEmpty()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &outcome);
    std::optional<QString> result;
    if (match) {
      // fontconfig always finds something; only a face of the family asked for counts.
      bool sameFamily = false;
      for (int f = 0; !sameFamily; ++f) {
        const QString candidate = string(match, FC_FAMILY, f);
        if (candidate.isEmpty()) break;
        sameFamily = candidate.compare(family, Qt::CaseInsensitive) == 0;
      }
      const QString name = string(match, FC_POSTSCRIPT_NAME, 0);
      // A face without a PostScript name counts as not found, so withFamily moves on to the table.
      if (sameFamily && !name.isEmpty()) result = name;
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
  }

  static constexpr qsizetype kMaxCached = 4096;
  const bool ready_;
  std::mutex mutex_;
  QHash<QString, std::optional<Traits>> faces_;
  QHash<QString, std::optional<QString>> names_;
  QHash<QString, std::optional<QString>> styles_;
};

// The font database lists a family that several foundries make once per foundry, as "P052 [urw]";
// fontconfig knows the family only by its name.
QString withoutFoundry(const QString& family) {
  if (!family.endsWith(QLatin1Char(']'))) return family;
  const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
  return open > 0 ? family.left(open) : family;
}

// Must be a family in kKnownFamilies: withFamily dereferences its table entry without a check.
constexpr const char* kDefaultFamily = "Helvetica";

}  // namespace

Font Font::withFamily(const QString& family, double pointSize, bool bold, bool italic) {
  Font f;
  f.family = family.isEmpty() ? QString::fromLatin1(kDefaultFamily) : family;
  f.pointSize = pointSize;
  f.bold = bold;
  f.italic = italic;
  if (auto installed = FontConfig::instance().postScriptName(f.family, bold, italic)) {
    f.postScriptName = *installed;
  } else if (auto known = knownPostScriptName(f.family, bold, italic)) {
    f.postScriptName = *known;
  } else if (compact(f.family).isEmpty()) {
    // Nothing of the name can be written: this is the default family.
    f.family = QString::fromLatin1(kDefaultFamily);
    f.postScriptName = *knownPostScriptName(f.family, bold, italic);
  } else {
    // "Foo Bar" in bold italic becomes "FooBar-BoldItalic", from which byNamingRule recovers both
    // traits but the family as "FooBar".
    f.postScriptName = compact(f.family);
    if (bold || italic) {
      f.postScriptName += QLatin1Char('-') + QLatin1String(bold ? "Bold" : "") + QLatin1String(italic ? "Italic" : "");
    }
  }
  return f;
}

Font Font::named(const QString& name, double pointSize) {
  if (name.isEmpty()) return withFamily(QString(), pointSize);
  std::optional<Traits> traits = FontConfig::instance().face(name);
  if (!traits) traits = knownFace(name);
  // Tried only after both face lookups, because a face name carries traits while a family name
  // means the regular face.
  if (!traits && FontConfig::instance().hasFamily(name)) return withFamily(name, pointSize);
  if (!traits) traits = byNamingRule(name);
  Font f;
  f.family = traits->family;
  // The name stays exactly as given, even when the traits were only guessed from it, so that it
  // can be written back unchanged.
  f.postScriptName = name;
  f.pointSize = pointSize;
  f.bold = traits->bold;
  f.italic = traits->italic;
  return f;
}

// The naming rule is left out here because it accepts every name.
bool Font::isKnownName(const QString& name) {
  if (name.isEmpty()) return false;
  if (FontConfig::instance().face(name) || FontConfig::instance().hasFamily(name)) return true;
  return knownFace(name).has_value() || knownPostScriptName(name, false, false).has_value();
}

QFont Font::toQFont() const {
  QFont f(family);
  f.setPointSizeF(pointSize > 0 ? pointSize : 12.0);
  f.setBold(bold);
  f.setItalic(italic);
  // A face that the family and the two traits do not pick (a light or a condensed face) is asked for
  // by its style name. Only then: a style name wins over the traits, which the editor changes.
  if (const QString style = styleName();
      !style.isEmpty() && FontConfig::instance().postScriptName(family, bold, italic) != postScriptName) {
    f.setStyleName(style);
  }
  return f;
}

QString Font::styleName() const {
  const auto face = FontConfig::instance().face(postScriptName);
  if (!face || face->bold != bold || face->italic != italic || face->family.compare(family, Qt::CaseInsensitive) != 0)
    return {};
  return face->style;
}

Font Font::fromQFont(const QFont& font) {
  double size = font.pointSizeF();
  if (size <= 0) size = QFontInfo(font).pointSizeF();
  if (size <= 0) size = 12.0;
  FontConfig& config = FontConfig::instance();
  const QFontInfo drawn(font);
  const QString family = withoutFoundry(font.family().isEmpty() ? drawn.family() : font.family());
  const QString drawnFamily = withoutFoundry(drawn.family());
  // The installed face itself, by the style name the font asks for or the face drawn has.
  const auto faceOf = [&](const QString& installed, const QString& style) -> std::optional<Font> {
    if (style.isEmpty() || !config.hasFamily(installed)) return std::nullopt;
    const auto name = config.postScriptNameOfStyle(installed, style);
    if (!name) return std::nullopt;
    return named(*name, size);
  };
  if (config.hasFamily(family)) {
    const QString style = !font.styleName().isEmpty() ? font.styleName()
                          : drawnFamily.compare(family, Qt::CaseInsensitive) == 0 ? drawn.styleName()
                                                                                   : QString();
    if (auto face = faceOf(family, style)) return *face;
  } else if (!knownPostScriptName(family, false, false)) {
    // A generic family ("Sans Serif") stands for a face of another: that face is the font.
    if (auto face = faceOf(drawnFamily, drawn.styleName())) return *face;
  }
  return withFamily(family, size, font.bold(), font.italic());
}

Font Font::withSize(double size) const {
  Font f = *this;
  f.pointSize = size;
  return f;
}

Font Font::withTraits(bool b, bool i) const {
  // Returning early keeps the exact PostScript name. An uninstalled "Foo-Black" is already bold,
  // and rebuilding it from its family would turn it into "Foo-Bold".
  if (b == bold && i == italic) return *this;
  return withFamily(family, pointSize, b, i);
}

}  // namespace quillet
