#include "host/window/window_keys.h"

#include "platform/keystrokes.h"

namespace host {
namespace {

namespace key = keyboard::key;
using keyboard::Shift;

WindowKey Store(keyboard::Keystroke k) {
  if (!k.Given()) return {};
  return {WindowKey::kStore, k.ascii, k.scan};
}

// The grey editing keys, and the same keys on the keypad with Num Lock off.
struct EditingKey {
  SDL_Keycode sym;
  SDL_Scancode keypad;
  uint8_t key;
};
constexpr EditingKey kEditingKeys[] = {
    {SDLK_HOME, SDL_SCANCODE_KP_7, key::kHome},
    {SDLK_UP, SDL_SCANCODE_KP_8, key::kUp},
    {SDLK_PAGEUP, SDL_SCANCODE_KP_9, key::kPageUp},
    {SDLK_LEFT, SDL_SCANCODE_KP_4, key::kLeft},
    {SDLK_RIGHT, SDL_SCANCODE_KP_6, key::kRight},
    {SDLK_END, SDL_SCANCODE_KP_1, key::kEnd},
    {SDLK_DOWN, SDL_SCANCODE_KP_2, key::kDown},
    {SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, key::kPageDown},
    {SDLK_INSERT, SDL_SCANCODE_KP_0, key::kInsert},
    {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, key::kDelete},
};

// Keypad keys that type a character: the character arrives as text, with the
// keypad's own scan code rather than that of the main key.
struct KeypadKey {
  SDL_Scancode code;
  uint8_t key;
  bool numLockOnly;
};
constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_7, 0x47, true},       {SDL_SCANCODE_KP_8, 0x48, true},
    {SDL_SCANCODE_KP_9, 0x49, true},       {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, true},       {SDL_SCANCODE_KP_5, 0x4C, true},
    {SDL_SCANCODE_KP_6, 0x4D, true},       {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, true},       {SDL_SCANCODE_KP_2, 0x50, true},
    {SDL_SCANCODE_KP_3, 0x51, true},       {SDL_SCANCODE_KP_0, 0x52, true},
    {SDL_SCANCODE_KP_PERIOD, 0x53, true},  {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, false},
};

// The PC key of a key of the main block, by the character its key code
// names (the desktop's layout), or 0.
uint8_t MainKeyOf(SDL_Keycode sym) {
  if (sym < 32 || sym > 126) return 0;
  return keyboard::TypedKeystroke(static_cast<uint8_t>(sym)).scan;
}

}  // namespace

WindowKey WindowKeyMapper::KeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
  bool ctrl = (mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts: its characters come as text.
  bool alt = (mod & KMOD_LALT) != 0;
  bool anyAlt = (mod & KMOD_ALT) != 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  bool numLock = (mod & KMOD_NUM) != 0;
  swallowText_ = false;
  keypadScan_ = 0;

  bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (enter && anyAlt) return {WindowKey::kToggleFullscreen};
  if (sym == SDLK_F11) return {WindowKey::kToggleFullscreen};
  if (sym == SDLK_F12) return {WindowKey::kScreenshot};
  // The host's capture keys, taken before the show's Ctrl+F keys.
  if (ctrl && !anyAlt && sym == SDLK_F5) return {WindowKey::kScreenshot};
  if (ctrl && !anyAlt && sym == SDLK_F6) return {WindowKey::kCaptureSound};
  if (ctrl && !anyAlt && sym == SDLK_F7) return {WindowKey::kCaptureVideo};
  bool pause = sym == SDLK_PAUSE || code == SDL_SCANCODE_PAUSE;
  if (ctrl && pause) return {WindowKey::kBreak};
  // The host's pause and the speakers' level; a letter would be the dialog's.
  if (pause) return {WindowKey::kPause};
  if (ctrl && !anyAlt) {
    // The text the desktop may send for the key ("=", "+") is no keystroke.
    swallowText_ = true;
    if (sym == SDLK_EQUALS || sym == SDLK_PLUS || sym == SDLK_KP_PLUS || sym == SDLK_UP)
      return {WindowKey::kVolumeUp};
    if (sym == SDLK_MINUS || sym == SDLK_KP_MINUS || sym == SDLK_DOWN)
      return {WindowKey::kVolumeDown};
    swallowText_ = false;
  }
  if (ctrl && !anyAlt && sym == SDLK_c) return {WindowKey::kBreak};

  Shift shifts = keyboard::ShiftOf(shift, ctrl, alt);
  if (enter) return Store(keyboard::KeystrokeOf(key::kEnter, shifts));
  if (sym == SDLK_ESCAPE) return Store(keyboard::KeystrokeOf(key::kEsc, shifts));
  if (sym == SDLK_BACKSPACE) return Store(keyboard::KeystrokeOf(key::kBackspace, shifts));
  if (sym == SDLK_TAB) return Store(keyboard::KeystrokeOf(key::kTab, shifts));
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    return Store(keyboard::KeystrokeOf(static_cast<uint8_t>(key::kF1 + (sym - SDLK_F1)), shifts));
  }
  for (const EditingKey& k : kEditingKeys) {
    bool keypadEditing = code == k.keypad && !numLock;
    if (sym == k.sym || keypadEditing) return Store(keyboard::KeystrokeOf(k.key, shifts));
  }

  if (ctrl || alt) {
    // The PC reads the combination from the key; the desktop's text for it
    // is not a second keystroke.
    swallowText_ = true;
    if (ctrl && alt) return {};
    return Store(keyboard::KeystrokeOf(MainKeyOf(sym), shifts));
  }
  for (const KeypadKey& k : kKeypadKeys) {
    if (code == k.code && (numLock || !k.numLockOnly)) keypadScan_ = k.key;
  }
  return {};
}

int WindowKeyMapper::Text(const char* utf8, WindowKey* out, int max) {
  if (swallowText_) {
    swallowText_ = false;
    keypadScan_ = 0;
    return 0;
  }
  int n = 0;
  for (const char* p = utf8; *p && n < max; p++) {
    auto c = static_cast<uint8_t>(*p);
    // Only ASCII is typed on the PC's US keyboard; other characters (and the
    // continuation bytes of their UTF-8 sequences) are dropped.
    if (c < 32 || c > 126) continue;
    uint8_t scanCode = keypadScan_ ? keypadScan_ : keyboard::TypedKeystroke(c).scan;
    keypadScan_ = 0;
    out[n++] = {WindowKey::kStore, c, scanCode};
  }
  return n;
}

}  // namespace host
