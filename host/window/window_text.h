// Text mode as the window shows it: the page's picture handed to the window
// only when it, the colours, the cursor or the blinking's phase changed.
#pragma once

#include <cstdint>

#include "host/render/text_picture.h"
#include "host/window/window.h"
#include "platform/host.h"

namespace host {

class WindowText {
 public:
  // The console's cursor: the next picture shows it there.
  void MoveCursor(int row, int column) { cursor_ = {column, row, true}; }
  // The window showed something else: the next Show draws.
  void Forget() { picture_.Forget(); }
  bool Drawn() const { return picture_.Drawn(); }

  // Shows the page in the window unless it shows this already.
  void Show(Window& window, const uint8_t* text, const uint8_t* dac, uint32_t retrace) {
    if (picture_.Take({text, dac, retrace, cursor_})) {
      window.PresentRgba(picture_.Rgba(), render::kTextWidth, render::kTextHeight);
    }
  }
  // The same page at another moment of the blinking.
  void Blink(Window& window, uint32_t retrace) {
    Show(window, picture_.Page(), picture_.Dac(), retrace);
  }

  // The page as the console left it, for the terminal.
  pc::TextView View() const {
    return {picture_.Page(), picture_.Dac(), cursor_.row, cursor_.column, 0};
  }

 private:
  render::TextPicture picture_;
  render::TextCursor cursor_{0, 0, true};
};

}  // namespace host
