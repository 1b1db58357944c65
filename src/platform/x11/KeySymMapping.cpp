#include "platform/x11/KeySymMapping.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <utility>

namespace quillet {
namespace {

constexpr std::pair<int, uint32_t> kSpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},       {Qt::Key_Tab, XK_Tab},         {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return},   {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},       {Qt::Key_Delete, XK_Delete},   {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},         {Qt::Key_Home, XK_Home},       {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},           {Qt::Key_Up, XK_Up},           {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},           {Qt::Key_PageUp, XK_Prior},    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Space, XK_space},         {Qt::Key_Comma, XK_comma},     {Qt::Key_Period, XK_period},
    {Qt::Key_Slash, XK_slash},         {Qt::Key_Minus, XK_minus},     {Qt::Key_Equal, XK_equal},
    {Qt::Key_Semicolon, XK_semicolon}, {Qt::Key_Apostrophe, XK_apostrophe},
    {Qt::Key_BracketLeft, XK_bracketleft}, {Qt::Key_BracketRight, XK_bracketright},
    {Qt::Key_Backslash, XK_backslash}, {Qt::Key_QuoteLeft, XK_grave},
};

}  // namespace

std::optional<X11KeyChord> x11KeyChord(QKeyCombination chord) {
  const int key = chord.key();
  X11KeyChord result;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    result.keysym = XK_a + uint32_t(key - Qt::Key_A);
  } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    result.keysym = XK_0 + uint32_t(key - Qt::Key_0);
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
    result.keysym = XK_F1 + uint32_t(key - Qt::Key_F1);
  } else {
    for (const auto& [qtKey, keysym] : kSpecialKeys) {
      if (qtKey == key) result.keysym = keysym;
    }
  }
  if (result.keysym == 0) return std::nullopt;
  const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
  if (mods & Qt::ShiftModifier) result.modifiers |= ShiftMask;
  if (mods & Qt::ControlModifier) result.modifiers |= ControlMask;
  if (mods & Qt::AltModifier) result.modifiers |= Mod1Mask;
  if (mods & Qt::MetaModifier) result.modifiers |= Mod4Mask;
  return result;
}

}  // namespace quillet
