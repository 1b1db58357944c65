#include "store/URLtoPathConverter.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// Every save and load asks for a note's location; an id that is no URL must not fill the log
// while the user types.
TEST(URLtoPathConverterTest, AnIdThatIsNoURLIsLoggedOncePerId) {
  const QString app = QStringLiteral("org.example.Editor");
  const QString blank = QStringLiteral("/home/ann/My list.txt"), tab = QStringLiteral("/home/ann/a\tb.txt");
  test::LogCapture logs;
  for (int keystroke = 0; keystroke < 30; ++keystroke) {
    EXPECT_EQ(URLtoPathConverter::hierarchalStringFor(app, blank), blank);
    EXPECT_EQ(URLtoPathConverter::hierarchalStringFor(app, tab), tab);
    EXPECT_EQ(URLtoPathConverter::hierarchalStringFor(app, QStringLiteral("/home/ann/list.txt")),
              QStringLiteral("/home/ann/list.txt/ Note"));
  }
  const auto said = std::count_if(logs.lines().begin(), logs.lines().end(), [](const std::string& line) {
    return line.find("couldn't make a url from the docID!!!!!") != std::string::npos;
  });
  EXPECT_EQ(said, 2) << "one line for each of the two ids";
}

}  // namespace
}  // namespace quillet
