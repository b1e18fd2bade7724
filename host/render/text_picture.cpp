/*
 * Keeps copies of the last inputs beside the picture and compares new ones with them, so an
 * unchanged screen costs no drawing.
 */
#include "host/render/text_picture.h"

#include <cstring>

namespace render {

TextPicture::TextPicture() : rgba_(kTextPictureBytes) {}

bool TextPicture::Take(const TextScreen& screen) {
  // Phases are compared, not retraces: 0 and 7 look the same, 8 hides the cursor.
  if (drawn_ && BlinkPhase(screen.retrace) == BlinkPhase(retrace_) &&
      screen.cursor.row == cursor_.row && screen.cursor.column == cursor_.column &&
      screen.cursor.shown == cursor_.shown && std::memcmp(screen.page, page_, sizeof page_) == 0 &&
      std::memcmp(screen.dac, dac_, sizeof dac_) == 0) {
    // retrace_ stays at the last drawing's value here.
    return false;
  }
  // The screen may be this picture's own page (the blinking of a kept page).
  if (screen.page != page_) std::memcpy(page_, screen.page, sizeof page_);
  if (screen.dac != dac_) std::memcpy(dac_, screen.dac, sizeof dac_);
  retrace_ = screen.retrace;
  cursor_ = screen.cursor;
  RenderText({page_, dac_, retrace_, cursor_}, rgba_.data());
  drawn_ = true;
  return true;
}

}  // namespace render
