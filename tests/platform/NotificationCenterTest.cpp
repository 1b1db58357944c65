/*
 * Checks that a NotificationCenter delivers a post synchronously to the observers of its name, in
 * the order they registered. An observer can be removed by token, by owner, or by owner and name.
 * Handlers may post, add and remove during a delivery, and the tests record each call in a list to
 * prove the resulting order.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(NotificationCenter, DeliversInRegistrationOrderWithObjectAndUserInfo) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int a = 0, b = 0;
  // The owner pointer serves here to identify the observer. The posted object is the 7 passed to
  // post(), read back through its type.
  center.addObserver("Changed", &b, [&](const Notification& n) {
    calls.push_back("b:" + std::to_string(*n.objectAs<int>()) + ":" + n.userInfo.value("k").toString().toStdString());
  });
  center.addObserver("Changed", &a, [&](const Notification&) { calls.push_back("a"); });
  center.addObserver("Other", &a, [&](const Notification&) { calls.push_back("other"); });
  center.post("Changed", 7, {{"k", "v"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"b:7:v", "a"}));
  EXPECT_EQ(center.observerCount("Changed"), 2u);
}

TEST(NotificationCenter, ObjectOfAnotherTypeReadsAsNull) {
  NotificationCenter center;
  bool sawNull = false;
  // Reading the posted int as a QString gives null, so a handler must check the pointer unless it
  // is sure of the type.
  center.addObserver("N", nullptr, [&](const Notification& n) { sawNull = n.objectAs<QString>() == nullptr; });
  center.post("N", 3);
  EXPECT_TRUE(sawNull);
}

TEST(NotificationCenter, RemovalByOwnerByNameAndByToken) {
  NotificationCenter center;
  int owner1 = 0, owner2 = 0;
  std::vector<std::string> calls;
  center.addObserver("X", &owner1, [&](const Notification&) { calls.push_back("1x"); });
  center.addObserver("Y", &owner1, [&](const Notification&) { calls.push_back("1y"); });
  const auto token = center.addObserver("X", &owner2, [&](const Notification&) { calls.push_back("2x"); });
  center.addObserver("Y", &owner2, [&](const Notification&) { calls.push_back("2y"); });

  // Removes only the X registration of owner1, and the token then removes that of owner2. Posting
  // X reaches nobody, while both Y observers remain.
  center.removeObserver(&owner1, "X");
  center.removeObserver(token);
  center.post("X");
  center.post("Y");
  EXPECT_EQ(calls, (std::vector<std::string>{"1y", "2y"}));

  calls.clear();
  center.removeObserver(&owner1);
  center.post("Y");
  EXPECT_EQ(calls, (std::vector<std::string>{"2y"}));
}

// Handlers that post, add and remove observers while a notification is being delivered.
TEST(NotificationCenter, ReentrantHandlersAreSafe) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int first = 0, second = 0, third = 0, late = 0;
  center.addObserver("Go", &first, [&](const Notification&) {
    calls.push_back("first");
    center.removeObserver(&second);  // a later observer of the same post: must not be called
    center.addObserver("Go", &late, [&](const Notification&) { calls.push_back("late"); });
    // The nested post is delivered in full before this handler returns, so "nested" is recorded
    // ahead of "third".
    center.post("Nested");
  });
  center.addObserver("Go", &second, [&](const Notification&) { calls.push_back("second"); });
  center.addObserver("Go", &third, [&](const Notification&) {
    calls.push_back("third");
    center.removeObserver(&third);  // removing itself while running
  });
  center.addObserver("Nested", &first, [&](const Notification&) { calls.push_back("nested"); });

  center.post("Go");
  // "late" is absent: an observer added during a delivery is first called by the next post.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested", "third"}));

  calls.clear();
  // Leaves late as the sole observer of Go, as second and third were removed during the first
  // post. Without this, first would run again and register late once more.
  center.removeObserver(&first, "Go");
  center.post("Go");
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

}  // namespace
}  // namespace quillet
