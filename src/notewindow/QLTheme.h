#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform/text/AttributedString.h"

namespace quillet {

// A named set of colours that the note window is drawn with, and the names of its themed images.
class QLTheme {
 public:
  QString name;
  QColor backgroundColor;
  QColor gradientStartColor;
  QColor textColor;
  QColor lineColor;  // carried by every theme; nothing draws with it

  QLTheme() = default;
  virtual ~QLTheme() = default;

  static QLTheme yellowTheme();
  static QLTheme purpleTheme();
  static QLTheme whiteTheme();
  static QLTheme blueTheme();
  static QLTheme greenTheme();
  static QLTheme pinkTheme();

  static const std::map<QString, QLTheme>& themesByName();
  static const std::vector<QLTheme>& allThemes();
  // The first built-in theme whose background equals `color`, or the empty string.
  static QString themeNameWithBackgroundColor(const QColor& color);

  virtual std::optional<QImage> boldButtonImage() const;
  virtual std::optional<QImage> italicButtonImage() const;
  virtual std::optional<QImage> bulletListButtonImage() const;
  virtual std::optional<QImage> numberedListButtonImage() const;
  virtual std::optional<QImage> todoListButtonImage() const;
  virtual std::optional<QImage> settingsButtonImage() const;
  virtual std::optional<QImage> appModeArrowImage() const;
  virtual std::optional<QImage> docModeArrowImage() const;
  // 24 x 12: the background colour with a faint black border.
  virtual QImage swatchImage() const;

  // An empty string carrying the text colour (and the font, when given).
  AttributedString seedStringWith(const std::optional<Font>& font) const;
  TextAttributes seedAttributes(const std::optional<Font>& font) const;

  // The image name for a kind prefix: prefix + name + "Theme".
  QString imageName(const QString& kindPrefix) const;

 private:
  static QLTheme make(const char* name, std::int64_t background, std::int64_t gradientStart, std::int64_t text,
                      std::int64_t line);
  std::optional<QImage> image(const char* kindPrefix) const;
};

}  // namespace quillet
