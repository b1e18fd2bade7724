#include "host/window/window_keys.h"

#include "platform/scan_codes.h"

namespace host {
namespace {

namespace scan = keyboard::scan;

WindowKey Store(uint8_t ascii, uint8_t scanCode) {
  return {WindowKey::kStore, ascii, scanCode};
}
WindowKey Extended(uint8_t scanCode) {
  return Store(0, scanCode);
}

// The grey editing keys and their Ctrl codes as INT 16h function 0 hands
// them out; 0 where the BIOS keeps the combination to its enhanced functions.
struct EditingKey {
  SDL_Keycode sym;
  SDL_Scancode keypad;  // the same key on the keypad with Num Lock off
  uint8_t plain, ctrl;
};
constexpr EditingKey kEditingKeys[] = {
    {SDLK_HOME, SDL_SCANCODE_KP_7, scan::kHome, 0x77},
    {SDLK_UP, SDL_SCANCODE_KP_8, scan::kUp, 0},
    {SDLK_PAGEUP, SDL_SCANCODE_KP_9, scan::kPageUp, 0x84},
    {SDLK_LEFT, SDL_SCANCODE_KP_4, scan::kLeft, 0x73},
    {SDLK_RIGHT, SDL_SCANCODE_KP_6, scan::kRight, 0x74},
    {SDLK_END, SDL_SCANCODE_KP_1, scan::kEnd, 0x75},
    {SDLK_DOWN, SDL_SCANCODE_KP_2, scan::kDown, 0},
    {SDLK_PAGEDOWN, SDL_SCANCODE_KP_3, scan::kPageDown, 0x76},
    {SDLK_INSERT, SDL_SCANCODE_KP_0, scan::kInsert, 0},
    {SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, scan::kDelete, 0},
};

// Keypad keys that type a character: the character arrives as text, with the
// keypad's own scan code rather than that of the main key.
struct KeypadKey {
  SDL_Scancode code;
  uint8_t scan;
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

// F1..F10 plain, with Shift, with Ctrl, with Alt.
constexpr uint8_t kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;

// Ctrl with a key of the main block (Ctrl-C excepted: it is the break).
WindowKey CtrlCombination(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    auto letter = static_cast<uint8_t>(sym);
    return Store(static_cast<uint8_t>(letter - 'a' + 1), keyboard::ScanCodeOf(letter));
  }
  switch (sym) {
    case SDLK_LEFTBRACKET:
      return Store(27, 0x1A);
    case SDLK_BACKSLASH:
      return Store(28, 0x2B);
    case SDLK_RIGHTBRACKET:
      return Store(29, 0x1B);
    case SDLK_6:
      return Store(30, 0x07);
    case SDLK_MINUS:
      return Store(31, 0x0C);
    case SDLK_2:
      return Extended(0x03);
    case SDLK_SPACE:
      return Store(' ', scan::kSpace);
    default:
      return {};
  }
}

// Alt with a key of the main block: letters, digits, minus and equals.
WindowKey AltCombination(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z)
    return Extended(keyboard::ScanCodeOf(static_cast<uint8_t>(sym)));
  if (sym >= SDLK_1 && sym <= SDLK_9) return Extended(static_cast<uint8_t>(0x78 + (sym - SDLK_1)));
  if (sym == SDLK_0) return Extended(0x81);
  if (sym == SDLK_MINUS) return Extended(0x82);
  if (sym == SDLK_EQUALS) return Extended(0x83);
  return {};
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

  if (enter) return Store(ctrl ? 10 : 13, scan::kEnter);
  if (sym == SDLK_ESCAPE) return Store(keyboard::kEscCode, scan::kEsc);
  if (sym == SDLK_BACKSPACE) return Store(ctrl ? 127 : 8, scan::kBackspace);
  if (sym == SDLK_TAB) return shift ? Extended(scan::kTab) : Store(9, scan::kTab);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    auto n = static_cast<uint8_t>(sym - SDLK_F1);
    if (alt) return Extended(static_cast<uint8_t>(kAltF1 + n));
    if (ctrl) return Extended(static_cast<uint8_t>(kCtrlF1 + n));
    if (shift) return Extended(static_cast<uint8_t>(kShiftF1 + n));
    return Extended(static_cast<uint8_t>(scan::kF1 + n));
  }
  for (const EditingKey& k : kEditingKeys) {
    bool keypadEditing = code == k.keypad && !numLock;
    if (sym != k.sym && !keypadEditing) continue;
    if (alt) return {};
    if (ctrl) return k.ctrl ? Extended(k.ctrl) : WindowKey{};
    return Extended(k.plain);
  }

  if (ctrl || alt) {
    // The PC reads the combination from the key; the desktop's text for it
    // is not a second keystroke.
    swallowText_ = true;
    if (ctrl && alt) return {};
    return ctrl ? CtrlCombination(sym) : AltCombination(sym);
  }
  for (const KeypadKey& k : kKeypadKeys) {
    if (code == k.code && (numLock || !k.numLockOnly)) keypadScan_ = k.scan;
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
    uint8_t scanCode = keypadScan_ ? keypadScan_ : keyboard::ScanCodeOf(c);
    keypadScan_ = 0;
    out[n++] = Store(c, scanCode);
  }
  return n;
}

}  // namespace host
