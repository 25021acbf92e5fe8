#pragma once
// Qt key events as the Windows virtual-key codes that the player's key dispatch understands.

#include <QKeyEvent>
#include <cstdint>

namespace player {

// `scanCodesAreX`: the platform reports X keycodes as native scan codes (xcb and Wayland do).
// Then the top-row digits are recognised by their place on the keyboard, whatever the layout
// and Shift make of them: Shift+1 is "!" on a US layout and on a Japanese one alike, and a
// French layout gives "&" for 1 even without Shift. 0 for a key of no interest.
std::uint16_t VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                           bool scanCodesAreX);

inline std::uint16_t VirtualKeyOf(const QKeyEvent& event, bool scanCodesAreX) {
  return VirtualKeyOf(event.key(), event.modifiers(), event.nativeScanCode(), scanCodesAreX);
}

}  // namespace player
