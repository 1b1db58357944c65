/*
 * Builds six colour themes from fixed values and hands them out as a map keyed by name and as a
 * list in display order. Both containers are filled on first use and then kept. A theme's name is
 * also part of its image resource names, so changing a name changes which button and arrow images
 * are looked up. The seed methods turn a theme's text colour into the attributes that an empty
 * note starts with.
 */
#include "notewindow/QLTheme.h"

#include <QPainter>

#include "platform/appkit/Color.h"
#include "platform/foundation/Resources.h"

namespace quillet {

QLTheme QLTheme::make(const char* themeName, std::int64_t background, std::int64_t gradientStart, std::int64_t text,
                      std::int64_t line) {
  QLTheme t;
  t.name = QLatin1String(themeName);
  t.backgroundColor = Color::withNetHex(background);
  t.gradientStartColor = Color::withNetHex(gradientStart);
  t.textColor = Color::withNetHex(text);
  t.lineColor = Color::withNetHex(line);
  return t;
}

QLTheme QLTheme::yellowTheme() { return make("Yellow", 0xFFECAF, 0xFFF5CC, 0x443401, 0xA49876); }
QLTheme QLTheme::purpleTheme() { return make("Purple", 0x323E58, 0x465267, 0x8D99B1, 0x29344C); }
QLTheme QLTheme::whiteTheme() { return make("White", 0xFEFDFE, 0xFFFFFF, 0x474747, 0x8D99B1); }
QLTheme QLTheme::blueTheme() { return make("Blue", 0xBFFFFF, 0xD0FFFF, 0x1A5A5A, 0x6FA8A8); }
QLTheme QLTheme::greenTheme() { return make("Green", 0xDFFFBF, 0xE5FFCB, 0x385818, 0x8AA76E); }
QLTheme QLTheme::pinkTheme() { return make("Pink", 0xFFBFBF, 0xFFD8D8, 0x743434, 0xBB8989); }

// The map iterates in name order, so Blue comes first, while allThemes() keeps the order written
// in it, Yellow first.
const std::map<QString, QLTheme>& QLTheme::themesByName() {
  static const std::map<QString, QLTheme> themes = [] {
    std::map<QString, QLTheme> m;
    for (QLTheme t : {yellowTheme(), purpleTheme(), whiteTheme(), blueTheme(), greenTheme(), pinkTheme()}) {
      // The key is taken from the theme itself, so a key and its theme's name cannot differ.
      m.emplace(t.name, t);
    }
    return m;
  }();
  return themes;
}

const std::vector<QLTheme>& QLTheme::allThemes() {
  static const std::vector<QLTheme> themes{yellowTheme(), purpleTheme(), whiteTheme(),
                                           blueTheme(),   greenTheme(),  pinkTheme()};
  return themes;
}

QString QLTheme::themeNameWithBackgroundColor(const QColor& color) {
  for (const QLTheme& t : allThemes()) {
    // QColor equality compares the colour model and the components, so a colour given as HSV does
    // not match even when it looks the same.
    if (t.backgroundColor == color) return t.name;
  }
  return QString();
}

// For the Yellow theme, "boldButtonImageFor" gives "boldButtonImageForYellowTheme".
QString QLTheme::imageName(const QString& kindPrefix) const { return kindPrefix + name + QStringLiteral("Theme"); }

std::optional<QImage> QLTheme::image(const char* kindPrefix) const {
  return Resources::imageNamed(imageName(QLatin1String(kindPrefix)));
}

std::optional<QImage> QLTheme::boldButtonImage() const { return image("boldButtonImageFor"); }
std::optional<QImage> QLTheme::italicButtonImage() const { return image("italicButtonImageFor"); }
std::optional<QImage> QLTheme::bulletListButtonImage() const { return image("bulletListButtonImageFor"); }
std::optional<QImage> QLTheme::numberedListButtonImage() const { return image("numberedListButtonImageFor"); }
std::optional<QImage> QLTheme::todoListButtonImage() const { return image("todoListButtonImageFor"); }
std::optional<QImage> QLTheme::settingsButtonImage() const { return image("settingsButtonImageFor"); }
std::optional<QImage> QLTheme::appModeArrowImage() const { return image("appModeArrowFor"); }
std::optional<QImage> QLTheme::docModeArrowImage() const { return image("docModeArrowFor"); }

QImage QLTheme::swatchImage() const {
  QImage image(24, 12, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(QRectF(0, 0, 24, 12), backgroundColor);
  // An alpha of 0.2 * 255 = 51 makes the black border faint.
  QPen pen(QColor(0, 0, 0, int(0.2 * 255)));
  pen.setWidthF(1.0);
  p.setPen(pen);
  // The pen is centred on the rectangle's edge. The half-pixel inset makes the 1-wide line cover
  // whole pixels: columns 0 and 23, rows 0 and 11.
  p.drawRect(QRectF(0.5, 0.5, 23, 11));
  return image;
}

TextAttributes QLTheme::seedAttributes(const std::optional<Font>& font) const {
  TextAttributes attributes;
  attributes.foregroundColor = textColor;
  attributes.font = font;
  return attributes;
}

AttributedString QLTheme::seedStringWith(const std::optional<Font>& font) const {
  return AttributedString(QString(), seedAttributes(font));
}

}  // namespace quillet
