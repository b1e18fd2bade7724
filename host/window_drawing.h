// The window's picture scaled on the CPU into a drawable of 32-bit pixels
// (the X server's image, SDL's window surface or a texture): all of it, or
// only the screen pixels that show a changed source pixel, each written once;
// and the rectangles that were drawn, for sending. No display library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/render/scaler.h"
#include "host/window_picture.h"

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

  // What the last Draw drew: rectangles that do not overlap, in bands of
  // rows top to bottom (the rectangles of a band share their top and height,
  // left to right); and their bounds. One rectangle when it drew everything.
  const std::vector<render::PictureRect>& Drawn() const { return drawn_; }
  const render::PictureRect& Bounds() const { return bounds_; }
  bool DrewAll() const { return all_; }
  // The same, in few rectangles that may hold unchanged pixels: close
  // rectangles joined when that sends not many more pixels.
  const std::vector<render::PictureRect>& Joined();

 private:
  void DrawChanged(const WindowPicture& picture, uint32_t* dst, size_t pitch);
  // Output row y (of the picture rectangle) at the picture columns of cols_.
  void DrawRow(const uint32_t* src, uint32_t* out, int y);
  // The open band of rows [bandTop_, bandEnd_) goes into drawn_.
  void EndBand();

  render::ScaleMap map_;
  std::vector<render::PictureRect> drawn_, joined_;
  render::PictureRect bounds_{};
  bool all_ = false;
  // Per source row: its changed spans [spanFirst_[r], spanEnd_[r]) of the picture's.
  std::vector<int> spanFirst_, spanEnd_;
  // Picture columns [c0, c1) of the row being drawn, and of the open band.
  std::vector<std::pair<int, int>> cols_, bandCols_, scratch_;
  int bandTop_ = -1, bandEnd_ = 0;
  std::vector<uint32_t> lineA_, lineB_;
};

}  // namespace host
