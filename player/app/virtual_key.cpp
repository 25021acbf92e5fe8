#include "player/app/virtual_key.h"

#include <array>

#include "engine/reading_keys.h"

namespace player {
namespace {

using engine::kVkDown;
using engine::kVkNumpad0;
using engine::kVkSpace;
using engine::kVkTopRow0;
using engine::kVkUp;

// X keycodes of the top row's 1 to 9 and 0 (evdev numbering, as every current X server and
// Wayland compositor uses).
constexpr quint32 kXKeycodeTopRow1 = 10;
constexpr quint32 kXKeycodeTopRow0 = 19;

std::uint16_t Code(int value) { return static_cast<std::uint16_t>(value); }

struct KeyCode {
  int qtKey;
  std::uint16_t virtualKey;
};

// The keys besides digits, letters and F keys: Space, Down, Up, PageUp and PageDown, which the
// player reacts to, and others under their own codes, so that none of them is ever taken for a
// key that does something.
constexpr std::array<KeyCode, 20> kOtherKeys{{
    {Qt::Key_Space, kVkSpace}, {Qt::Key_Down, kVkDown}, {Qt::Key_Up, kVkUp},
    {Qt::Key_Left, 0x25},      {Qt::Key_Right, 0x27},   {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},     {Qt::Key_Home, 0x24},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},  {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09}, {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B},  {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
}};

}  // namespace

std::uint16_t VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                           bool scanCodesAreX) {
  const bool onKeypad = modifiers.testFlag(Qt::KeypadModifier);
  // A keypad digit comes only with NumLock on; without it the same key is an arrow or Home,
  // which Qt reports as such.
  if (onKeypad && key >= Qt::Key_0 && key <= Qt::Key_9) return Code(kVkNumpad0 + key - Qt::Key_0);
  if (!onKeypad && scanCodesAreX && nativeScanCode >= kXKeycodeTopRow1 &&
      nativeScanCode <= kXKeycodeTopRow0) {
    return nativeScanCode == kXKeycodeTopRow0
               ? kVkTopRow0
               : Code(kVkTopRow0 + 1 + static_cast<int>(nativeScanCode - kXKeycodeTopRow1));
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return Code(kVkTopRow0 + key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return Code('A' + key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return Code(0x70 + key - Qt::Key_F1);
  for (const KeyCode& known : kOtherKeys) {
    if (known.qtKey == key) return known.virtualKey;
  }
  return 0;
}

}  // namespace player
