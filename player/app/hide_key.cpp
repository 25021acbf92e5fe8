#include "player/app/hide_key.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "player/app/x11_window.h"
#include "player/app/xcb_reply.h"
#include "tessivel/translation/translation.h"

namespace player {
namespace {

using tessivel::Fill;
using tessivel::Tr;

struct KeyName {
  int qtKey;
  std::uint32_t keysym;
};
constexpr std::array<KeyName, 26> kSpecialKeys{{
    {Qt::Key_Escape, 0xff1b},     {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backtab, 0xfe20},    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},     {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},     {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},      {Qt::Key_Print, 0xff61},
    {Qt::Key_SysReq, 0xff15},     {Qt::Key_Clear, 0xff0b},
    {Qt::Key_Home, 0xff50},       {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},       {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},      {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},     {Qt::Key_PageDown, 0xff56},
    {Qt::Key_ScrollLock, 0xff14}, {Qt::Key_Menu, 0xff67},
    {Qt::Key_Help, 0xff6a},       {Qt::Key_Henkan, 0xff23},
    {Qt::Key_Muhenkan, 0xff22},   {Qt::Key_Zenkaku_Hankaku, 0xff2a},
}};

constexpr std::uint32_t kAltL = 0xffe9, kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec,
                        kNumLock = 0xff7f;

// The keyboard's map: keycode by keycode, its keysyms.
struct KeyboardMap {
  xcb_keycode_t first = 0;
  int perKeycode = 0;
  std::vector<xcb_keysym_t> keysyms;

  xcb_keysym_t At(xcb_keycode_t keycode, int column) const {
    const std::size_t at =
        static_cast<std::size_t>(keycode - first) * static_cast<std::size_t>(perKeycode) +
        static_cast<std::size_t>(column);
    return keycode >= first && column < perKeycode && at < keysyms.size() ? keysyms[at] : 0;
  }
  std::size_t Keycodes() const {
    return perKeycode > 0 ? keysyms.size() / static_cast<std::size_t>(perKeycode) : 0;
  }
};

KeyboardMap MapOf(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  KeyboardMap map;
  map.first = setup->min_keycode;
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  const ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!reply) return map;
  map.perKeycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
  return map;
}

// The modifier bit whose keys type one of `keysyms` by the keyboard's modifier map `reply`, 0
// when none does.
std::uint16_t ModifierOf(const xcb_get_modifier_mapping_reply_t* reply, const KeyboardMap& map,
                         std::initializer_list<xcb_keysym_t> keysyms) {
  if (reply == nullptr) return 0;
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
  const int perModifier = reply->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
      if (keycode == 0) continue;
      for (int column = 0; column < map.perKeycode; ++column) {
        for (const xcb_keysym_t keysym : keysyms) {
          if (map.At(keycode, column) == keysym) return static_cast<std::uint16_t>(1u << modifier);
        }
      }
    }
  }
  return 0;
}

}  // namespace

std::uint32_t KeysymOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::uint32_t>(qtKey + 0x20);
  // Latin-1's capitals from À to Þ (× is no letter) have their small letter 0x20 on.
  if (qtKey >= 0xC0 && qtKey <= 0xDE && qtKey != 0xD7) {
    return static_cast<std::uint32_t>(qtKey + 0x20);
  }
  if (qtKey >= Qt::Key_Space && qtKey <= 0xFF) return static_cast<std::uint32_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) {
    return 0xffbe + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
  }
  for (const KeyName& known : kSpecialKeys) {
    if (known.qtKey == qtKey) return known.keysym;
  }
  // Any other character, as X numbers the characters beyond Latin-1.
  if (qtKey > 0xFF && qtKey < 0x110000 && (qtKey & 0x01000000) == 0) {
    return 0x01000000u + static_cast<std::uint32_t>(qtKey);
  }
  return 0;
}

namespace {

// The key a name names, as one keysym (0 when it names none) and the modifiers that go with it.
struct NamedKey {
  std::uint32_t keysym = 0;
  Qt::KeyboardModifiers modifiers;
};

NamedKey KeyNamed(const QString& name) {
  const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return {};
  return {KeysymOf(sequence[0].key()), sequence[0].keyboardModifiers()};
}

// Qt's modifiers as X's: Alt and Super on the bits that the keyboard's modifier map gives their
// keys, Mod1 and Mod4 where it gives them none.
std::uint16_t XModifiersOf(Qt::KeyboardModifiers qtModifiers,
                           const xcb_get_modifier_mapping_reply_t* modifierMap,
                           const KeyboardMap& map) {
  std::uint16_t modifiers = 0;
  if (qtModifiers.testFlag(Qt::ShiftModifier)) modifiers |= XCB_MOD_MASK_SHIFT;
  if (qtModifiers.testFlag(Qt::ControlModifier)) modifiers |= XCB_MOD_MASK_CONTROL;
  if (qtModifiers.testFlag(Qt::AltModifier)) {
    const std::uint16_t alt = ModifierOf(modifierMap, map, {kAltL, kAltR});
    modifiers |= alt != 0 ? alt : std::uint16_t{XCB_MOD_MASK_1};
  }
  if (qtModifiers.testFlag(Qt::MetaModifier)) {
    const std::uint16_t super = ModifierOf(modifierMap, map, {kSuperL, kSuperR});
    modifiers |= super != 0 ? super : std::uint16_t{XCB_MOD_MASK_4};
  }
  return modifiers;
}

// Every keycode that types `keysym`, on its own or with Shift where the key is its shifted
// character; each with `modifiers`, and with CapsLock and the other `ignored` locks in every
// state. Each keycode and modifiers once.
std::vector<HideKey::Grabbed> GrabsOf(const KeyboardMap& map, xcb_keysym_t keysym,
                                      std::uint16_t modifiers, std::uint16_t ignored) {
  std::vector<HideKey::Grabbed> grabs;
  for (std::size_t i = 0; i < map.Keycodes(); ++i) {
    const auto keycode = static_cast<xcb_keycode_t>(map.first + i);
    for (int column = 0; column < 2; ++column) {
      if (map.At(keycode, column) != keysym) continue;
      const auto shift = static_cast<std::uint16_t>(column == 1 ? XCB_MOD_MASK_SHIFT : 0);
      for (const std::uint16_t locks :
           {std::uint16_t{0}, std::uint16_t{XCB_MOD_MASK_LOCK},
            static_cast<std::uint16_t>(ignored & ~XCB_MOD_MASK_LOCK), ignored}) {
        const auto grabbed = static_cast<std::uint16_t>(modifiers | shift | locks);
        if (std::find_if(grabs.begin(), grabs.end(), [&](const HideKey::Grabbed& g) {
              return g.keycode == keycode && g.modifiers == grabbed;
            }) == grabs.end()) {
          grabs.push_back({keycode, grabbed});
        }
      }
      break;
    }
  }
  return grabs;
}

// Grabs each of `grabs` on the root window, all asked before the first answer is read. False
// when another program holds any of them.
bool GrabbedAll(xcb_connection_t* connection, xcb_window_t root,
                const std::vector<HideKey::Grabbed>& grabs) {
  std::vector<xcb_void_cookie_t> cookies;
  cookies.reserve(grabs.size());
  for (const HideKey::Grabbed& grab : grabs) {
    // Not the owner's events: the press comes to the root window even when the strip has the
    // focus, so that it is never taken for a key of the story.
    cookies.push_back(xcb_grab_key_checked(connection, 0, root, grab.modifiers, grab.keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  }
  bool held = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    const ReplyPtr<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    held = held || error != nullptr;
  }
  return !held;
}

}  // namespace

std::unique_ptr<HideKey> HideKey::Grab(const QString& name, std::function<void()> pressed,
                                       std::string& problem) {
  const std::string shown = name.toStdString();
  const NamedKey named = KeyNamed(name);
  if (named.keysym == 0) {
    problem = Fill(Tr("{option} {key} is not the name of one key (such as ctrl+alt+h)"),
                   {{"option", "--hide-key"}, {"key", shown}});
    return nullptr;
  }
  xcb_connection_t* connection = X11Connection();
  if (QGuiApplication::platformName() != u"xcb" || connection == nullptr) {
    problem = Fill(
        Tr("{option} works on X11 only, and this is {platform}: going on without it"),
        {{"option", "--hide-key"}, {"platform", QGuiApplication::platformName().toStdString()}});
    return nullptr;
  }

  const KeyboardMap map = MapOf(connection);
  const ReplyPtr<xcb_get_modifier_mapping_reply_t> modifierMap(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  std::unique_ptr<HideKey> key(new HideKey);
  key->m_pressed = std::move(pressed);
  key->m_ignored = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK |
                                              ModifierOf(modifierMap.get(), map, {kNumLock}));
  key->m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  key->m_grabs = GrabsOf(map, named.keysym, XModifiersOf(named.modifiers, modifierMap.get(), map),
                         key->m_ignored);
  if (key->m_grabs.empty()) {
    problem = Fill(Tr("{option} {key}: no key of this keyboard types it: going on without it"),
                   {{"option", "--hide-key"}, {"key", shown}});
    return nullptr;
  }
  if (!GrabbedAll(connection, key->m_root, key->m_grabs)) {
    problem = Fill(Tr("{option} {key} is held by another program: going on without it"),
                   {{"option", "--hide-key"}, {"key", shown}});
    return nullptr;  // the destructor gives back what was grabbed
  }
  QCoreApplication::instance()->installNativeEventFilter(key.get());
  return key;
}

HideKey::~HideKey() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
  xcb_connection_t* connection = qGuiApp != nullptr ? X11Connection() : nullptr;
  if (connection == nullptr) return;
  for (const Grabbed& grab : m_grabs) {
    xcb_ungrab_key(connection, grab.keycode, m_root, grab.modifiers);
  }
  xcb_flush(connection);
}

bool HideKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  if (key->event != m_root) return false;
  const bool ours = std::any_of(m_grabs.begin(), m_grabs.end(), [key](const Grabbed& g) {
    return g.keycode == key->detail && g.modifiers == (key->state & 0xFF);
  });
  if (!ours) return false;
  if (type == XCB_KEY_RELEASE) {
    m_lastRelease = key->time;
  } else if (key->time != m_lastRelease) {  // a held key's repeats come at their release's time
    m_pressed();
  }
  return true;
}

}  // namespace player
