// The text page's picture at 720x400, kept and drawn again only when what it
// shows changed: the page, the colours, the cursor's place, or the phase of
// the blinking. The window and the web page show text mode through it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/text_render.h"

namespace render {

class TextPicture {
 public:
  TextPicture();

  // The screen at its retrace: answers true when the picture was drawn
  // anew, false when it shows this already.
  bool Take(const TextScreen& screen);
  // The next Take draws whatever it gets (the picture was shown over).
  void Forget() { drawn_ = false; }
  bool Drawn() const { return drawn_; }

  // R, G, B, 255 bytes, kTextWidth x kTextHeight.
  const uint8_t* Rgba() const { return rgba_.data(); }
  // What the picture was last drawn from.
  const uint8_t* Page() const { return page_; }
  const uint8_t* Dac() const { return dac_; }
  uint32_t Retrace() const { return retrace_; }

 private:
  uint8_t page_[kTextPageBytes] = {};
  uint8_t dac_[768] = {};
  uint32_t retrace_ = 0;
  TextCursor cursor_;
  bool drawn_ = false;
  std::vector<uint8_t> rgba_;
};

}  // namespace render
