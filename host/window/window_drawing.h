// The window's picture scaled on the CPU into a drawable of 32-bit pixels
// (the X server's image, SDL's window surface or a texture): all of it, or
// only the screen pixels that show a changed source pixel; and the
// rectangles that were drawn, for sending. No display library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/render/scaler.h"
#include "host/window/window_picture.h"

namespace host {

class PictureDrawer {
 public:
  // The map from the picture to a drawable of w x h, made again when the
  // picture's size, the drawable's or the scaler changed. Answers true when
  // it was.
  bool Map(const WindowPicture& picture, render::Scaler scaler, int w, int h);
  const render::ScaleMap& CurrentMap() const { return map_; }
  // A closed window's next drawable starts afresh.
  void Forget() { map_ = {}; }

  // Draws the picture into dst (pitch in pixels, w x h): everything (and the
  // black bars of `black`) when `full`, when the map is new or when the
  // picture changed all over, else only what changed; then clears the
  // picture's changes.
  void Draw(WindowPicture& picture, render::Scaler scaler, uint32_t* dst, size_t pitch, int w,
            int h, const PixelLayout& layout, uint32_t black, bool full);

  // What the last Draw drew, as rectangles to send: close ones joined (they
  // may overlap and hold unchanged pixels); and their bounds. One rectangle
  // when it drew everything.
  const std::vector<render::PictureRect>& Drawn() const { return drawn_; }
  const render::PictureRect& Bounds() const { return bounds_; }
  bool DrewAll() const { return all_; }

 private:
  void DrawChanged(const WindowPicture& picture, uint32_t* dst, size_t pitch);

  render::ScaleMap map_;
  std::vector<render::PictureRect> placed_;  // where each changed span was drawn
  std::vector<size_t> general_;              // the spans left to ScaleRegion
  std::vector<render::PictureRect> drawn_;
  render::PictureRect bounds_{};
  bool all_ = false;
};

}  // namespace host
