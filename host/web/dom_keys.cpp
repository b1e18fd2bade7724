#include "host/web/dom_keys.h"

#include "platform/scan_codes.h"

namespace host {
namespace {

namespace scan = keyboard::scan;

WebKey Store(uint8_t ascii, uint8_t scanCode) {
  return {WebKey::kStore, ascii, scanCode};
}
WebKey Extended(uint8_t scanCode) {
  return Store(0, scanCode);
}

// The grey editing keys and their Ctrl codes as INT 16h function 0 hands
// them out; 0 where the BIOS keeps the combination to its enhanced functions.
// The keypad with Num Lock off names the same keys in `key`.
struct EditingKey {
  std::string_view key;
  uint8_t plain, ctrl;
};
constexpr EditingKey kEditingKeys[] = {
    {"Home", scan::kHome, 0x77},        {"ArrowUp", scan::kUp, 0},
    {"PageUp", scan::kPageUp, 0x84},    {"ArrowLeft", scan::kLeft, 0x73},
    {"ArrowRight", scan::kRight, 0x74}, {"End", scan::kEnd, 0x75},
    {"ArrowDown", scan::kDown, 0},      {"PageDown", scan::kPageDown, 0x76},
    {"Insert", scan::kInsert, 0},       {"Delete", scan::kDelete, 0},
};

// Keypad keys that type a character give the keypad's own scan code.
struct KeypadKey {
  std::string_view code;
  uint8_t scan;
};
constexpr KeypadKey kKeypadKeys[] = {
    {"Numpad7", 0x47},        {"Numpad8", 0x48},        {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},        {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},        {"NumpadAdd", 0x4E},      {"Numpad1", 0x4F},
    {"Numpad2", 0x50},        {"Numpad3", 0x51},        {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},  {"NumpadMultiply", 0x37}, {"NumpadDivide", 0x35},
};

// F1..F10 plain, with Shift, with Ctrl, with Alt.
constexpr uint8_t kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;

// The letter of "KeyA".."KeyZ", or 0.
uint8_t LetterOf(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<uint8_t>(code[3] - 'A' + 'a');
  return 0;
}

// The digit of "Digit0".."Digit9", or -1.
int DigitOf(std::string_view code) {
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] - '0';
  return -1;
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

// Ctrl with a key of the main block, by the key's place on the PC keyboard
// (Ctrl-C excepted: it is the break).
WebKey CtrlCombination(std::string_view code) {
  if (uint8_t letter = LetterOf(code))
    return Store(static_cast<uint8_t>(letter - 'a' + 1), keyboard::ScanCodeOf(letter));
  if (code == "BracketLeft") return Store(27, 0x1A);
  if (code == "Backslash") return Store(28, 0x2B);
  if (code == "BracketRight") return Store(29, 0x1B);
  if (code == "Digit6") return Store(30, 0x07);
  if (code == "Minus") return Store(31, 0x0C);
  if (code == "Digit2") return Extended(0x03);
  if (code == "Space") return Store(' ', scan::kSpace);
  return {};
}

// Alt with a key of the main block: letters, digits, minus and equals.
WebKey AltCombination(std::string_view code) {
  if (uint8_t letter = LetterOf(code)) return Extended(keyboard::ScanCodeOf(letter));
  int digit = DigitOf(code);
  if (digit >= 1) return Extended(static_cast<uint8_t>(0x78 + digit - 1));
  if (digit == 0) return Extended(0x81);
  if (code == "Minus") return Extended(0x82);
  if (code == "Equal") return Extended(0x83);
  return {};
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

  if (enter) return Store(ctrl ? 10 : 13, scan::kEnter);
  if (k.key == "Escape") return Store(27, scan::kEsc);
  if (k.key == "Backspace") return Store(ctrl ? 127 : 8, scan::kBackspace);
  if (k.key == "Tab") return k.shift ? Extended(scan::kTab) : Store(9, scan::kTab);
  if (fn >= 1 && fn <= 10) {
    auto n = static_cast<uint8_t>(fn - 1);
    if (alt) return Extended(static_cast<uint8_t>(kAltF1 + n));
    if (ctrl) return Extended(static_cast<uint8_t>(kCtrlF1 + n));
    if (k.shift) return Extended(static_cast<uint8_t>(kShiftF1 + n));
    return Extended(static_cast<uint8_t>(scan::kF1 + n));
  }
  for (const EditingKey& e : kEditingKeys) {
    if (k.key != e.key) continue;
    if (alt) return {};
    if (ctrl) return e.ctrl ? Extended(e.ctrl) : WebKey{};
    return Extended(e.plain);
  }

  if (ctrl || alt) {
    if (ctrl && alt) return {};
    return ctrl ? CtrlCombination(k.code) : AltCombination(k.code);
  }
  // Only ASCII is typed on the PC's US keyboard.
  if (k.key.size() != 1) return {};
  auto c = static_cast<uint8_t>(k.key[0]);
  if (c < 32 || c > 126) return {};
  for (const KeypadKey& p : kKeypadKeys) {
    if (k.code == p.code) return Store(c, p.scan);
  }
  return Store(c, keyboard::ScanCodeOf(c));
}

WebKey TranslateTypedText(std::string_view c) {
  if (c == "\n" || c == "\r") return TranslateDomKey({"Enter", "Enter"});
  if (c == "\b") return TranslateDomKey({"Backspace", "Backspace"});
  if (c == "\t") return TranslateDomKey({"Tab", "Tab"});
  // A character alone: no physical key, so the main block's.
  return TranslateDomKey({"", c});
}

WebKey TapKey() {
  return Extended(scan::kF1);
}

}  // namespace host
