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
  // Picture columns [c0, c1) of a row.
  struct Columns {
    int c0, c1;
  };
  void DrawChanged(const WindowPicture& picture, uint32_t* dst, size_t pitch);
  // both_: the columns of a and of b, joined.
  void Union(const Columns* a, int na, const Columns* b, int nb);
  // The columns of output row y (out: the picture's first pixel on that row).
  void DrawRow(const uint32_t* src, uint32_t* out, const render::AxisMap::Tap& t,
               const Columns* cols, int n);
  // Row y, drawn at those columns, continues the band above or begins one.
  void AddToBand(int y, const Columns* cols, int n);

  render::ScaleMap map_;
  std::vector<render::PictureRect> drawn_, joined_;
  render::PictureRect bounds_{};
  bool all_ = false;
  // The changed source rows' columns: row r's are cols_[colFirst_[r] ..
  // colEnd_[r]), none when colEnd_[r] is 0.
  std::vector<Columns> cols_, both_;
  std::vector<int> colFirst_, colEnd_;
  // The band of rows [bandTop_, bandEnd_) is the last bandCount_ of drawn_.
  int bandTop_ = -1, bandEnd_ = 0, bandCount_ = 0;
  std::vector<uint32_t> line_;
};

}  // namespace host
