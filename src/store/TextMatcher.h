#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quillet {

// A text kept for matching: in one byte a unit when every unit is Latin-1 (most note text), so a
// scan reads half the memory and tests twice the places at once; otherwise as it stands.
class MatchableText {
 public:
  MatchableText() = default;
  explicit MatchableText(const QString& text);

  bool isLatin1() const { return latin1_; }
  const QByteArray& latin1() const { return narrow_; }
  const QString& wide() const { return wide_; }

 private:
  QByteArray narrow_;
  QString wide_;
  bool latin1_ = true;
};

// Whether a fixed text occurs in another, unit for unit: the same answer as a case-sensitive
// QString::contains, found faster in long texts by testing eight places at once (sixteen with
// AVX2) for the first and the last unit of the text sought.
class TextMatcher {
 public:
  explicit TextMatcher(QStringView needle);

  // An empty needle occurs everywhere, as with QString::contains.
  bool isIn(QStringView haystack) const;
  bool isIn(const MatchableText& haystack) const;

 private:
  QString needle_;
  QByteArray latin1Needle_;
  bool needleIsLatin1_ = true;
};

}  // namespace quillet
