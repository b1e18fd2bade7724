/*
 * Converts both ways between code page 437 bytes, Unicode characters and UTF-8 text. Reading goes
 * through DecodeUtf8 and then FromUnicode; writing goes through ToUnicode and then AppendUtf8. The
 * reverse map is built from ToUnicode itself on first use, so its special case for byte 0 holds in
 * both directions.
 */
#include "tools/endscreen/cp437.h"

#include <unordered_map>

#include "host/terminal/cp437.h"

namespace cp437 {
namespace {

const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop. Should two
    // bytes share a character, emplace keeps the lower byte.
    for (int b = 0; b < 256; ++b) t.emplace(ToUnicode(static_cast<uint8_t>(b)), b);
    return t;
  }();
  return table;
}

}  // namespace

char32_t ToUnicode(uint8_t byte) {
  // The host's table draws byte 0 as a blank, like byte 32; a source text
  // must keep them apart.
  if (byte == 0) return 0x2400;
  return host::Cp437ToUnicode(byte);
}

std::optional<uint8_t> FromUnicode(char32_t character) {
  auto it = ReverseTable().find(character);
  if (it == ReverseTable().end()) return std::nullopt;
  return it->second;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<uint8_t>(text[i]);
    int extra;
    char32_t value;
    if (lead < 0x80) {
      extra = 0;
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      value = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // Checked before the continuation bytes are read: a three-byte lead at index 5 of a 7-byte
    // text fails, as 5 + 2 >= 7.
    if (i + extra >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 gives 03, then (03 << 6) | 29 = E9.
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back(value);
    i += extra + 1;
  }
  return out;
}

// The ranges mirror DecodeUtf8's lead bytes; U+2592 becomes E2 96 92.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace cp437
