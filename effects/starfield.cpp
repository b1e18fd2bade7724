#include "effects/starfield.h"

#include "effects/transitions.h"
#include "platform/keyboard.h"
#include "video/palette.h"
#include "video/screen.h"

int16_t BandHalfHeight = 99;
bool StarsEnd = false;
uint8_t LastKey = 0;

// Placeholder until the stars land: the frame loop, its keys and the closing.
void StarLoop() {
  LastKey = 0;
  RestorePalette();
  BandHalfHeight = 99;
  StarsEnd = false;
  bool closing = false;
  while (!StarsEnd) {
    if (closing) ClosingBand();
    WaitRetrace();
    if (keyboard::KeyPressed()) {
      LastKey = keyboard::ReadKey();
      if (LastKey == 27) closing = true;
    }
  }
}
