#include "platform/scan_codes.h"

namespace keyboard {

uint8_t ScanCodeOf(uint8_t ascii) {
  // Scan codes of the US keyboard, by the key that types the character.
  // Esc is written in octal: a hex escape would take the 1 after it.
  static const char* const kRows[] = {
      "\0331234567890-=",  // 0x01..0x0D
      "qwertyuiop[]",      // 0x10..0x1B
      "asdfghjkl;'`",      // 0x1E..0x29
      "\\zxcvbnm,./",      // 0x2B..0x35
  };
  static const char* const kShifted[] = {"\x1b!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                         "|ZXCVBNM<>?"};
  static const uint8_t kFirst[] = {0x01, 0x10, 0x1E, 0x2B};
  if (ascii == 13) return scan::kEnter;
  if (ascii == 8) return scan::kBackspace;
  if (ascii == 9) return scan::kTab;
  if (ascii == ' ') return scan::kSpace;
  if (ascii == kEscCode) return scan::kEsc;
  for (int r = 0; r < 4; r++) {
    for (int i = 0; kRows[r][i]; i++) {
      if (static_cast<uint8_t>(kRows[r][i]) == ascii ||
          static_cast<uint8_t>(kShifted[r][i]) == ascii)
        return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  if (ascii >= 1 && ascii <= 26)
    return ScanCodeOf(static_cast<uint8_t>('a' + ascii - 1));  // Ctrl+letter
  return 0;
}

}  // namespace keyboard
