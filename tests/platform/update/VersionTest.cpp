#include "platform/update/Version.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(VersionTest, ComparesByNumericComponents) {
  struct Row {
    const char* a;
    const char* b;
    int expected;
  } rows[] = {
      {"1.10", "1.9", 1},      // numbers, not text
      {"1.9", "1.10", -1},
      {"2", "2.0.0", 0},       // missing components are zero
      {"2.0.1", "2", 1},
      {"210", "200", 1},
      {"0.1.0", "0.1.0", 0},
      {"1.02", "1.2", 0},      // leading zeros do not count
      {"1.2b3", "1.2.3", 0},   // text between numbers is ignored
      {"1.3-rc1", "1.2", 1},
      {"99999999999999999999999.1", "99999999999999999999998.9", 1},  // longer than any integer type
      {"", "0", 0},
      {"", "1", -1},
      {"abc", "", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Version::compare(QString::fromLatin1(row.a), QString::fromLatin1(row.b)), row.expected)
        << row.a << " vs " << row.b;
    EXPECT_EQ(Version::compare(QString::fromLatin1(row.b), QString::fromLatin1(row.a)), -row.expected)
        << row.b << " vs " << row.a;
  }
}

}  // namespace
}  // namespace quillet
