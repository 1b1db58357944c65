#include "store/CreationStamp.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(CreationStamp, WritesSecondsWithFifteenSignificantDigitsAndTheWholeSecondEnding) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {1700000000.0, "1700000000.0"},       // whole second: ".0" added
      {1700000000.5, "1700000000.5"},       // trailing zeros of the fraction dropped
      {1700000000.123456, "1700000000.12346"},  // five fraction digits, the last one rounded
      {1700000000.100004, "1700000000.1"},
      {1699999999.999996, "1700000000.0"},  // rounding up to the next whole second
      {0.0, "0.0"},
      {123.25, "123.25"},
      {1e15, "1e+15"},  // an exponent gets no ".0"
  };
  for (const auto& c : cases) EXPECT_EQ(CreationStamp::formatSeconds(c.seconds), QLatin1String(c.text)) << c.text;
  EXPECT_EQ(CreationStamp::forTime(1700000000.0), QStringLiteral(" <!1700000000.0>"));
}

TEST(CreationStamp, StampOfNowIsAPresentDayNumber) {
  static const QRegularExpression pattern(QStringLiteral("^ <!\\d{10}\\.\\d{1,5}>$"));
  EXPECT_TRUE(pattern.match(CreationStamp::now()).hasMatch()) << CreationStamp::now().toStdString();
}

TEST(CreationStamp, VisibleNameIsTheTextBeforeTheStampWithoutBlanksAndTabs) {
  const struct {
    const char* stored;
    const char* visible;
  } cases[] = {
      {"New Task <!1700000000.0>", "New Task"},
      {"Welcome!", "Welcome!"},
      {" \tShopping\t <!1700000000.5>", "Shopping"},
      {"a <!b <!c>", "a"},
      {"<!1700000000.0>", ""},
      {"line\n <!1.0>", "line\n"},  // only blanks and tabs are trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(CreationStamp::visibleName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.visible));
}

}  // namespace
}  // namespace quillet
