/*
 * Feeds timed presses to one ClickCounter and checks the running click count that comes back after
 * each.
 */
#include "platform/events/ClickCounter.h"

#include <gtest/gtest.h>


namespace quillet {
namespace {

TEST(ClickCounterTest, CountsPressesOfOneSequence) {
  struct Press {
    qint64 time;
    QPoint where;
    int button;
    int expected;
  };
  const std::vector<Press> presses = {
      {1000, {10, 10}, 1, 1}, {1200, {12, 11}, 1, 2}, {1500, {12, 11}, 1, 3},  // triple click
      {2000, {12, 11}, 1, 1},                                                  // too late
      {2100, {60, 11}, 1, 1},                                                  // too far
      {2200, {60, 11}, 3, 1},                                                  // another button
      {2300, {60, 11}, 1, 1}, {2700, {60, 11}, 1, 2},                          // just within the interval
  };
  // Time and distance are measured from the previous press: 2000 comes 500 after 1500 and starts
  // again at 1, while 2700 comes exactly 400 after 2300 and still counts as 2.
  ClickCounter counter(400, 4);
  for (const Press& p : presses) EXPECT_EQ(counter.press(p.time, p.where, p.button), p.expected) << p.time;
}

}  // namespace
}  // namespace quillet
