/*
 * Turns a key script into a list of Items, or into the text of the first bad item. Parse cuts the
 * script at its commas; IsTimed tells whether an item has an @N: or +N: prefix, ParseNumber reads
 * N and ParseKey fills in the key. The first item that fails ends the parse, and Quoted makes it
 * fit for a message.
 */
#include "host/keyscript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/scan_codes.h"

namespace keyscript {
namespace {

struct Named {
  const char* name;
  uint8_t ascii, scan;
  bool isBreak;
};

// Names are matched whole and in lower case. ASCII 0 marks a key that has only a scan code; the
// two break rows carry neither code and are told by isBreak alone.
constexpr Named kNames[] = {
    {"enter", 13, keyboard::scan::kEnter, false},
    {"esc", keyboard::kEscCode, keyboard::scan::kEsc, false},
    {"space", ' ', keyboard::scan::kSpace, false},
    {"backspace", 8, keyboard::scan::kBackspace, false},
    {"tab", 9, keyboard::scan::kTab, false},
    {"comma", ',', keyboard::scan::kComma, false},
    {"ctrl-c", 0, 0, true},
    {"ctrl-break", 0, 0, true},
    {"up", 0, keyboard::scan::kUp, false},
    {"down", 0, keyboard::scan::kDown, false},
    {"left", 0, keyboard::scan::kLeft, false},
    {"right", 0, keyboard::scan::kRight, false},
    {"home", 0, keyboard::scan::kHome, false},
    {"end", 0, keyboard::scan::kEnd, false},
    {"pgup", 0, keyboard::scan::kPageUp, false},
    {"pgdn", 0, keyboard::scan::kPageDown, false},
    {"ins", 0, keyboard::scan::kInsert, false},
    {"del", 0, keyboard::scan::kDelete, false},
};

bool ParseKey(const std::string& key, Item& item) {
  // The comma separates items, so it can be given only by name. One character is taken here,
  // before the f keys: "f" is the letter, "f1" the function key.
  if (key.size() == 1 && std::isprint(static_cast<unsigned char>(key[0])) && key[0] != ',') {
    item.ascii = static_cast<uint8_t>(key[0]);
    item.scan = keyboard::ScanCodeOf(item.ascii);
    return true;
  }
  for (const Named& n : kNames) {
    if (key == n.name) {
      item.ascii = n.ascii;
      item.scan = n.scan;
      item.isBreak = n.isBreak;
      return true;
    }
  }
  if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    char* end = nullptr;
    long f = std::strtol(key.c_str() + 1, &end, 10);
    if (*end == 0 && f >= 1 && f <= 12) {
      item.ascii = 0;
      // F1 to F10 count up from kF1, F11 and F12 from kF11: f12 gives kF11 + 1.
      item.scan = static_cast<uint8_t>(f <= 10 ? keyboard::scan::kF1 + f - 1
                                               : keyboard::scan::kF11 + f - 11);
      return true;
    }
  }
  return false;
}

bool ParseNumber(const std::string& text, uint32_t& n) {
  // Nine digits, at most 999999999, fit in 32 bits, so the conversion cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  n = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  return true;
}

// At most this much of a bad item is quoted back.
constexpr size_t kQuoteMax = 40;

// A byte that is no printable character (a NUL from a file would end the
// line early) is quoted as \xNN.
std::string Quoted(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < kQuoteMax; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return text.size() <= kQuoteMax ? out : out + "...";
}

}  // namespace

bool IsTimed(const std::string& item) {
  if (item.size() < 3 || (item[0] != '@' && item[0] != '+')) return false;
  size_t i = 1;
  while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i]))) i++;
  // At least one digit must have been passed, with the colon right after: "@12:a" is timed, "@:a"
  // and "@x:a" are not.
  return i > 1 && i < item.size() && item[i] == ':';
}

bool Parse(const std::string& script, std::vector<Item>& items, std::string& error) {
  // The old list goes even when the script is bad; it then holds the items before the bad one.
  items.clear();
  if (script.empty()) return true;
  size_t start = 0;
  // After a trailing comma start equals the size and the pass still runs: "a," ends in an empty
  // item and is refused.
  while (start <= script.size()) {
    size_t comma = script.find(',', start);
    std::string text =
        script.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    Item item{When::kOnWait, 0, 0, 0, false};
    std::string key = text;
    if (IsTimed(text)) {
      size_t colon = text.find(':');
      if (!ParseNumber(text.substr(1, colon - 1), item.n)) {
        error = Quoted(text);
        return false;
      }
      item.when = text[0] == '@' ? When::kAtRetrace : When::kAfterPrevious;
      key = text.substr(colon + 1);
    }
    if (!ParseKey(key, item)) {
      error = text.empty() ? "(empty item)" : Quoted(text);
      return false;
    }
    items.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace keyscript
