// What the page shows: the newest retrace's picture (the frame through the
// DAC in mode 13h, the text page in mode 03h, as the window shows it) as RGBA
// pixels, made when an animation frame asks for it and only when it changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/text_picture.h"
#include "platform/host.h"
#include "platform/screen.h"

namespace host {

class WebPicture {
 public:
  WebPicture();
  void ModeSet(int mode);
  void Retrace(const pc::Snapshot& snap);
  void TextChanged(const pc::TextView& view);

  // The pixels for an animation frame at page time `ms` (the text's blink
  // and cursor follow it), or null when they are what the last call gave.
  const uint8_t* Render(double ms);
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int mode_;
  uint8_t frame_[pc::kFrameBytes] = {};
  uint8_t text_[pc::kTextPageBytes] = {};
  uint8_t dac_[pc::kDacBytes] = {};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  uint32_t changes_ = 1;   // grows with every new picture
  uint32_t rendered_ = 0;  // the frame's picture is of this change
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgba_;  // the frame's picture
  render::TextPicture textPicture_;
};

}  // namespace host
