// The page's keyboard events as a PC keyboard gives them to the BIOS: ASCII
// and scan code, 0 and a scan code for extended keys, Ctrl-C and Ctrl-Pause as
// a break, and the one key the page keeps for itself (F11, full screen).
// Plain C++: the page's script hands over the event's code and key strings.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// What the browser says of one key press: `code` names the physical key
// ("KeyA", "Numpad7", "ArrowUp"), `key` what it types with the layout and
// modifiers applied ("a", "A", "Home", "Enter").
struct DomKey {
  std::string_view code;
  std::string_view key;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool altGraph = false;
};

struct WebKey {
  enum Action {
    kNone,  // not for the PC: the browser keeps it (F5, F12, a lone Shift)
    kStore,
    kBreak,
    kToggleFullscreen,
  };
  Action action = kNone;
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

WebKey TranslateDomKey(const DomKey& key);

// One character of what a phone's keyboard typed into the page's text field
// (it often sends no key event with a usable code, only the text): the
// keystroke the same key gives as a DOM key. A line break is Enter, "\b" a
// deletion (Backspace); what a US keyboard cannot type is nothing.
WebKey TranslateTypedText(std::string_view character);

// A tap on the picture: a key that only a wait for any key takes. It is an
// extended key (F1): the dialog's questions pass over it as over any key
// they do not ask for, the line editor swallows it whole, and the show
// reads its two bytes as two keys that are not Esc.
WebKey TapKey();

}  // namespace host
