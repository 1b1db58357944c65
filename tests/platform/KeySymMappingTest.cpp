/*
 * Checks the translation of Qt key chords into an X11 keysym and modifier mask.
 */
#include "platform/x11/KeySymMapping.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>


namespace quillet {
namespace {

TEST(KeySymMappingTest, MapsQtChordsToX11) {
  struct Case {
    QKeyCombination chord;
    std::optional<X11KeyChord> expected;
  };
  // The masks add up by bits: Ctrl is 4, Alt 8, Shift 1 and Meta 0x40, so Ctrl+Alt gives 12. A
  // modifier alone is no chord.
  const std::vector<Case> cases = {
      {Qt::CTRL | Qt::ALT | Qt::Key_N, X11KeyChord{XK_n, 4 | 8}},
      {Qt::META | Qt::SHIFT | Qt::Key_7, X11KeyChord{XK_7, 0x40 | 1}},
      {Qt::CTRL | Qt::Key_F12, X11KeyChord{XK_F12, 4}},
      {QKeyCombination(Qt::Key_Space), X11KeyChord{XK_space, 0}},
      {QKeyCombination(Qt::Key_Control), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(x11KeyChord(c.chord), c.expected) << c.chord.toCombined();
}

}  // namespace
}  // namespace quillet
