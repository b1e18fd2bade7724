// Code page 437, the VGA's built-in character set, as Unicode (the host's
// table, host/terminal/cp437.h), so that text screens can be written and read as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cp437 {

// The Unicode character shown for a code page 437 byte. Byte 0 has no glyph
// of its own and is written as U+2400 so that every byte stays distinct.
char32_t ToUnicode(uint8_t byte);

// The code page 437 byte for a Unicode character, if the code page has it.
std::optional<uint8_t> FromUnicode(char32_t character);

// UTF-8 helpers. Decode fails on malformed input.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t character);

}  // namespace cp437
