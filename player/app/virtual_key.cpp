#include "virtual_key.h"

#include "virtual_keys.h"

namespace player {
namespace {

// X keycodes of the top row's 1 to 9 and 0 (evdev numbering, as every current X server and
// Wayland compositor uses).
constexpr quint32 kXKeycodeTopRow1 = 10;
constexpr quint32 kXKeycodeTopRow0 = 19;

std::uint16_t Code(int value) { return static_cast<std::uint16_t>(value); }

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
  switch (key) {
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: return 0;
  }
}

}  // namespace player
