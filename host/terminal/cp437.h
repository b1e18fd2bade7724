// Code page 437, the character set of the VGA's text mode, as Unicode: what a
// terminal must print for each byte of text memory, and the byte a typed
// Unicode character stands for.
#pragma once

#include <cstdint>

namespace host {

struct Utf8Glyph {
  char bytes[4];
  int length;
};

// The Unicode character drawn for a code (0..255).
char16_t Cp437ToUnicode(uint8_t code);
// The same as UTF-8 bytes.
const Utf8Glyph& Cp437Utf8(uint8_t code);
// The code for a Unicode character, or -1 when the code page lacks it.
// A blank is 32, never 0.
int UnicodeToCp437(char32_t u);

}  // namespace host
