#include "store/TextMatcher.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// The matcher must answer exactly as QString::contains does, on a text as it stands and on the
// same text kept for matching (one byte a unit when it is all Latin-1); texts of every length
// around the eight-unit steps, needles at the start, the end and across a step.
TEST(TextMatcherTest, AnswersAsContainsDoes) {
  const QString filler = QStringLiteral("the quick brown fox jumps over the lazy dog ");
  const QString needles[] = {"", "z", "zebra", "ze", "the", "dog ", "Zebra", "brown fox jumps over", "é🦓", QString(QChar(0xD83E)),
                             "\u00ff\u00e9", "\u00e9"};
  for (int length = 0; length < 70; ++length) {
    for (int at = 0; at <= length; at += 3) {
      QString hay = filler.repeated(2).left(length);
      for (const QString& needle : needles) {
        QString text = hay;
        text.insert(at, needle);
        for (const QString& probe : needles) {
          ASSERT_EQ(TextMatcher(probe).isIn(text), text.contains(probe))
              << text.toStdString() << " / " << probe.toStdString();
          ASSERT_EQ(TextMatcher(probe).isIn(MatchableText(text)), text.contains(probe))
              << text.toStdString() << " / " << probe.toStdString();
        }
      }
    }
  }
}

TEST(TextMatcherTest, AgreesWithContainsOnRandomTexts) {
  QRandomGenerator random(7);
  // Every other text is all Latin-1, so both ways of keeping a text meet needles of both kinds.
  const QString wide = QStringLiteral("abcab\u00e9\u4e2d"), latin1 = QStringLiteral("abcab\u00e9\u00ff");
  const auto randomText = [&](const QString& alphabet, int length) {
    QString s;
    for (int i = 0; i < length; ++i) s += alphabet[int(random.bounded(alphabet.size()))];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const QString text = randomText(round % 2 ? latin1 : wide, int(random.bounded(200)));
    const QString needle = randomText(round % 3 ? latin1 : wide, 1 + int(random.bounded(5)));
    ASSERT_EQ(TextMatcher(needle).isIn(text), text.contains(needle)) << text.toStdString() << " / " << needle.toStdString();
    ASSERT_EQ(TextMatcher(needle).isIn(MatchableText(text)), text.contains(needle))
        << text.toStdString() << " / " << needle.toStdString();
  }
}

}  // namespace
}  // namespace quillet
