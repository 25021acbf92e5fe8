#pragma once
// The key of `--hide-key`, grabbed on the X server's root window so that it reaches tessplay
// whatever program has the focus: every keycode that types the key, with its modifiers, and each
// also with CapsLock and NumLock on, since X counts them as modifiers too.

#include <QAbstractNativeEventFilter>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace player {

class HideKey final : public QAbstractNativeEventFilter {
 public:
  // Grabs the key named `name` (as QKeySequence reads it: "ctrl+alt+h", "F12", "Pause"), calling
  // `pressed` on each press. Nothing, with the reason in `problem` (one line), when the name is
  // not one key, the keyboard cannot type it, another program holds it, or this is not X11.
  static std::unique_ptr<HideKey> Grab(const QString& name, std::function<void()> pressed,
                                       std::string& problem);
  ~HideKey() override;
  HideKey(const HideKey&) = delete;
  HideKey& operator=(const HideKey&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // One grab: a keycode with the modifiers that must be down with it.
  struct Grabbed {
    std::uint8_t keycode;
    std::uint16_t modifiers;
  };

 private:
  HideKey() = default;

  std::function<void()> m_pressed;
  std::vector<Grabbed> m_grabs;
  std::uint16_t m_ignored = 0;  // CapsLock and NumLock: any state of them
  std::uint32_t m_root = 0;
  std::uint32_t m_lastRelease = 0;  // an auto-repeat's press comes at its release's time
};

// The X keysym that a Qt key names, 0 for none: Latin-1 characters as themselves (letters in
// lower case, as the unshifted key types them), the keys of the cursor block, the F keys and the
// like by their keysyms, other characters as X numbers Unicode.
std::uint32_t KeysymOf(int qtKey);

}  // namespace player
