#include "host/web/dom_keys.h"

#include "platform/keystrokes.h"

namespace host {
namespace {

namespace key = keyboard::key;
using keyboard::Shift;

WebKey Store(keyboard::Keystroke k) {
  if (!k.Given()) return {};
  return {WebKey::kStore, k.ascii, k.scan};
}

// The grey editing keys by the name `key` gives them (the keypad with Num
// Lock off names the same keys).
struct EditingKey {
  std::string_view name;
  uint8_t key;
};
constexpr EditingKey kEditingKeys[] = {
    {"Home", key::kHome},      {"ArrowUp", key::kUp},        {"PageUp", key::kPageUp},
    {"ArrowLeft", key::kLeft}, {"ArrowRight", key::kRight},  {"End", key::kEnd},
    {"ArrowDown", key::kDown}, {"PageDown", key::kPageDown}, {"Insert", key::kInsert},
    {"Delete", key::kDelete},
};

// Keypad keys that type a character give the keypad's own scan code.
struct KeypadKey {
  std::string_view code;
  uint8_t key;
};
constexpr KeypadKey kKeypadKeys[] = {
    {"Numpad7", 0x47},        {"Numpad8", 0x48},        {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},        {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},        {"NumpadAdd", 0x4E},      {"Numpad1", 0x4F},
    {"Numpad2", 0x50},        {"Numpad3", 0x51},        {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},  {"NumpadMultiply", 0x37}, {"NumpadDivide", 0x35},
};

// The keys of the main block that are neither letters nor digits, by the
// physical key `code` names and the character it has on the US keyboard.
struct MainKey {
  std::string_view code;
  uint8_t typed;
};
constexpr MainKey kMainKeys[] = {
    {"Minus", '-'},     {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
    {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
};

// The PC key at the place `code` names in the main block, or 0.
uint8_t MainKeyOf(std::string_view code) {
  uint8_t typed = 0;
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    typed = static_cast<uint8_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    typed = static_cast<uint8_t>(code[5]);
  for (const MainKey& m : kMainKeys) {
    if (code == m.code) typed = m.typed;
  }
  return typed ? keyboard::TypedKeystroke(typed).scan : 0;
}

// The function key number of "F1".."F12", or 0.
int FunctionKeyOf(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

WebKey TranslateDomKey(const DomKey& k) {
  // AltGr types characters of its own: they count as typed text.
  bool alt = k.alt && !k.altGraph;
  bool ctrl = k.ctrl && !k.altGraph;
  bool enter = k.key == "Enter";
  int fn = FunctionKeyOf(k.key);

  if (fn == 11 || (enter && alt)) return {WebKey::kToggleFullscreen};
  // Chromium names Ctrl-Pause "Cancel".
  if (ctrl && (k.code == "Pause" || k.key == "Pause" || k.key == "Cancel")) return {WebKey::kBreak};
  if (ctrl && !alt && k.code == "KeyC") return {WebKey::kBreak};

  Shift shifts = keyboard::ShiftOf(k.shift, ctrl, alt);
  if (enter) return Store(keyboard::KeystrokeOf(key::kEnter, shifts));
  if (k.key == "Escape") return Store(keyboard::KeystrokeOf(key::kEsc, shifts));
  if (k.key == "Backspace") return Store(keyboard::KeystrokeOf(key::kBackspace, shifts));
  if (k.key == "Tab") return Store(keyboard::KeystrokeOf(key::kTab, shifts));
  if (fn >= 1 && fn <= 10)
    return Store(keyboard::KeystrokeOf(static_cast<uint8_t>(key::kF1 + fn - 1), shifts));
  for (const EditingKey& e : kEditingKeys) {
    if (k.key == e.name) return Store(keyboard::KeystrokeOf(e.key, shifts));
  }

  if (ctrl || alt) {
    if (ctrl && alt) return {};
    return Store(keyboard::KeystrokeOf(MainKeyOf(k.code), shifts));
  }
  // Only ASCII is typed on the PC's US keyboard.
  if (k.key.size() != 1) return {};
  auto c = static_cast<uint8_t>(k.key[0]);
  if (c < 32 || c > 126) return {};
  for (const KeypadKey& p : kKeypadKeys) {
    if (k.code == p.code) return {WebKey::kStore, c, p.key};
  }
  return {WebKey::kStore, c, keyboard::TypedKeystroke(c).scan};
}

WebKey TranslateTypedText(std::string_view c) {
  if (c == "\n" || c == "\r") return TranslateDomKey({"Enter", "Enter"});
  if (c == "\b") return TranslateDomKey({"Backspace", "Backspace"});
  if (c == "\t") return TranslateDomKey({"Tab", "Tab"});
  // A character alone: no physical key, so the main block's.
  return TranslateDomKey({"", c});
}

WebKey TapKey() {
  return Store(keyboard::KeystrokeOf(key::kF1, Shift::kNone));
}

}  // namespace host
