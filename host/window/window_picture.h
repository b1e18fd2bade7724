// What the window shows, before scaling: the mode 13h frame through the
// colour registers, or a picture handed over as RGBA bytes (the text page),
// as 32-bit screen pixels, and which parts of it changed since the last look.
// No display library: the window, its renderer and the tests share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/render/scaler.h"

namespace host {

// Where the 8-bit channels go in a 32-bit screen pixel.
struct PixelLayout {
  int redShift = 16, greenShift = 8, blueShift = 0;
  uint32_t opaque = 0;  // bits set in every pixel (an alpha channel)
  uint32_t Map(uint8_t r, uint8_t g, uint8_t b) const {
    return static_cast<uint32_t>(r) << redShift | static_cast<uint32_t>(g) << greenShift |
           static_cast<uint32_t>(b) << blueShift | opaque;
  }
  bool operator==(const PixelLayout&) const = default;
};

class WindowPicture {
 public:
  // Pixels that differ less than this far apart on a row are one span: each
  // span costs its drawing and a request, a few unchanged pixels less.
  static constexpr int kSpanGap = 4;

  using Span = render::SourceSpan;  // source pixels [x0, x1) of one row

  void SetLayout(const PixelLayout& layout);
  const PixelLayout& Layout() const { return layout_; }
  // Take the newest picture. Answers true when anything shown changed.
  bool TakeIndexed(const uint8_t* frame, const uint8_t* dac);  // 320x200, 768 DAC bytes
  bool TakeRgba(const uint8_t* rgba, int width, int height);   // r, g, b, a bytes

  // Room for RGBA pictures of width x height, made now (where Pixels() and
  // Frame() point), so that taking the first does not make it.
  void ReserveRgba(int width, int height) {
    pixels_.reserve(static_cast<size_t>(width) * height);
    frame_.reserve(static_cast<size_t>(width) * height * 4);
  }

  bool Empty() const { return width_ == 0; }
  // Nothing taken yet (a new mode 13h starts black).
  void Reset() { Resize(0, 0, false); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint32_t* Pixels() const { return pixels_.data(); }
  // What changed since the last ClearChanges: every pixel, or the spans.
  bool AllChanged() const { return all_; }
  const std::vector<Span>& Changed() const { return spans_; }
  void ClearChanges() {
    all_ = false;
    spans_.clear();
  }
  // Every pixel is drawn again (a new drawable, a lost one).
  void MarkAllChanged() { all_ = true; }
  // The colour registers as the last TakeIndexed had them.
  const uint8_t* Dac() const { return dac_; }
  const uint8_t* Frame() const { return frame_.data(); }
  // Indexed: the screen pixel of each colour register (Pixels()[i] is
  // Colours()[Frame()[i]]).
  const uint32_t* Colours() const { return lut_; }
  bool IsIndexed() const { return indexed_; }

 private:
  void Resize(int width, int height, bool indexed);
  // Pixels [x0, x1) of the row changed: they join the last span when that is
  // close.
  void Mark(int row, int x0, int x1) {
    if (all_) return;
    if (!spans_.empty()) {
      Span& last = spans_.back();
      if (last.row == row && x0 - last.x1 < kSpanGap) {
        last.x1 = x1;
        return;
      }
    }
    spans_.push_back({row, x0, x1});
  }
  void Mark(int row, int x) { Mark(row, x, x + 1); }

  PixelLayout layout_;
  int width_ = 0, height_ = 0;
  bool indexed_ = false;
  bool all_ = true;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> frame_;  // indexed: the frame the pixels show
  uint8_t dac_[768] = {};
  uint32_t lut_[256] = {};
  std::vector<Span> spans_;
};

}  // namespace host
