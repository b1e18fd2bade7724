/*
 * Takes a character's scan code from its typed keystroke, 0 when none.
 */
#include "platform/scan_codes.h"

#include "platform/keystrokes.h"

namespace keyboard {

uint8_t ScanCodeOf(uint8_t ascii) {
  return TypedKeystroke(ascii).scan;
}

}  // namespace keyboard
