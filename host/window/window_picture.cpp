/*
 * Keeps the source picture beside its 32-bit screen pixels, so that a new picture is compared with
 * the last and only what differs is converted and noted. An indexed frame goes through a table of
 * 256 ready screen pixels built from the colour registers; an RGBA picture is mapped pixel by
 * pixel. A change of kind or size starts afresh through Resize. Changes gather as spans, or as one
 * flag for everything, until ClearChanges.
 */
#include "host/window/window_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/render/frame_rgb.h"
#include "host/window/byte_diff.h"

namespace host {
namespace {

constexpr int kFrameWidth = 320, kFrameHeight = 200;

}  // namespace

// The pixels are made again from the kept frame and registers, so no new picture is needed. An
// empty picture skips this: its next take is fresh and uses the new layout anyway.
void WindowPicture::SetLayout(const PixelLayout& layout) {
  if (layout == layout_) return;
  layout_ = layout;
  if (Empty()) return;
  // Everything again in the new layout.
  for (int i = 0; i < 256; i++) {
    const uint8_t* c = dac_ + i * 3;
    lut_[i] = layout_.Map(render::Dac8(c[0]), render::Dac8(c[1]), render::Dac8(c[2]));
  }
  const size_t n = pixels_.size();
  for (size_t i = 0; i < n; i++) {
    if (indexed_) {
      pixels_[i] = lut_[frame_[i]];
    } else {
      const uint8_t* p = frame_.data() + i * 4;
      pixels_[i] = layout_.Map(p[0], p[1], p[2]);
    }
  }
  all_ = true;
}

void WindowPicture::Resize(int width, int height, bool indexed) {
  width_ = width;
  height_ = height;
  indexed_ = indexed;
  pixels_.assign(static_cast<size_t>(width) * height, layout_.opaque);
  frame_.assign(static_cast<size_t>(width) * height * (indexed ? 1 : 4), 0);
  spans_.clear();
  // While this is set Mark adds nothing, so the spans stay empty.
  all_ = true;
}

namespace {

// Whether a row holds a pixel of a colour in [lo, lo + range]: sixteen
// compares at a time.
bool HoldsColoursIn(const uint8_t* row, uint8_t lo, uint8_t range) {
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Words = uint64_t __attribute__((vector_size(16)));
  static_assert(kFrameWidth % 16 == 0);
  Bytes in = {};
  // Bytes below lo wrap round to large values, so one unsigned compare checks both ends: with lo
  // 16 and range 15, 31 gives 15 and hits, 10 gives 250 and misses.
  for (int x = 0; x < kFrameWidth; x += 16) {
    Bytes v;
    std::memcpy(&v, row + x, 16);
    in |= reinterpret_cast<Bytes>(static_cast<Bytes>(v - lo) <= range);
  }
  const auto words = reinterpret_cast<Words>(in);
  return (words[0] | words[1]) != 0;
}

}  // namespace

bool WindowPicture::TakeIndexed(const uint8_t* frame, const uint8_t* dac) {
  bool fresh = !indexed_ || width_ != kFrameWidth || height_ != kFrameHeight;
  if (fresh) Resize(kFrameWidth, kFrameHeight, true);
  // Which colours changed: a colour cycle changes a few, a fade all of them.
  bool colourChanged[256];
  // lo and hi bound the changed registers. With equal registers colourChanged stays unfilled, so
  // it may be read only when colours is above 0.
  int colours = 0, lo = 255, hi = 0;
  // Most retraces change none: one compare tells.
  const bool dacSame = !fresh && std::memcmp(dac, dac_, sizeof dac_) == 0;
  for (int i = 0; i < 256 && !dacSame; i++) {
    const uint8_t* c = dac + i * 3;
    uint8_t* was = dac_ + i * 3;
    colourChanged[i] = fresh || std::memcmp(c, was, 3) != 0;
    if (!colourChanged[i]) continue;
    colours++;
    lo = std::min(lo, i);
    hi = std::max(hi, i);
    std::memcpy(was, c, 3);
    lut_[i] = layout_.Map(render::Dac8(c[0]), render::Dac8(c[1]), render::Dac8(c[2]));
  }
  // Past 64 changed colours the whole frame is converted without comparing pixels, and the answer
  // is true even if none of them is in the frame.
  if (fresh || colours > 64) {
    std::memcpy(frame_.data(), frame, frame_.size());
    for (size_t i = 0; i < pixels_.size(); i++) pixels_[i] = lut_[frame[i]];
    all_ = true;
    return true;
  }
  bool any = false;
  for (int y = 0; y < kFrameHeight; y++) {
    const uint8_t* now = frame + y * kFrameWidth;
    uint8_t* shown = frame_.data() + y * kFrameWidth;
    uint32_t* out = pixels_.data() + y * kFrameWidth;
    // The pixels of a changed colour are only in rows that hold it.
    if (colours > 0 &&
        HoldsColoursIn(now, static_cast<uint8_t>(lo), static_cast<uint8_t>(hi - lo))) {
      // The range can take in unchanged colours: with registers 3 and 200 changed, a row of colour
      // 100 gets here too, so each pixel is checked by itself.
      for (int x = 0; x < kFrameWidth; x++) {
        if (now[x] == shown[x] && !colourChanged[now[x]]) continue;
        shown[x] = now[x];
        out[x] = lut_[now[x]];
        Mark(y, x);
        any = true;
      }
      continue;
    }
    // Sixteen pixels at a time, and of those that differ each changed one.
    for (int x = 0; x < kFrameWidth; x += 16) {
      uint32_t m = DifferingBytes16(now + x, shown + x);
      if (m == 0) continue;
      std::memcpy(shown + x, now + x, 16);
      any = true;
      if (m == 0xFFFFu) {
        // All sixteen (a scroller, a picture coming in).
        for (int i = x; i < x + 16; i++) out[i] = lut_[now[i]];
        Mark(y, x, x + 16);
        continue;
      }
      // Lowest bit first, so pixels are marked left to right, as the joining in Mark needs: 5 and
      // 9 become one span [5, 10), since 9 - 6 is below kSpanGap, while 5 and 10 stay two.
      for (; m != 0; m &= m - 1) {
        const int i = x + std::countr_zero(m);
        Mark(y, i);
        out[i] = lut_[now[i]];
      }
    }
  }
  return any;
}

bool WindowPicture::TakeRgba(const uint8_t* rgba, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  bool fresh = indexed_ || width != width_ || height != height_;
  if (fresh) {
    // Every pixel anew: nothing to compare, nothing to mark.
    Resize(width, height, false);
    std::memcpy(frame_.data(), rgba, frame_.size());
    for (size_t i = 0; i < pixels_.size(); i++) {
      const uint8_t* p = rgba + i * 4;
      pixels_[i] = layout_.Map(p[0], p[1], p[2]);
    }
    return true;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  bool any = false;
  for (int y = 0; y < height; y++) {
    const uint8_t* now = rgba + y * rowBytes;
    uint8_t* shown = frame_.data() + y * rowBytes;
    // An unchanged row costs one compare; only a differing row is searched by pixel.
    if (!fresh && std::memcmp(now, shown, rowBytes) == 0) continue;
    uint32_t* out = pixels_.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x++) {
      const uint8_t* p = now + x * 4;
      if (!fresh && std::memcmp(p, shown + x * 4, 4) == 0) continue;
      std::memcpy(shown + x * 4, p, 4);
      out[x] = layout_.Map(p[0], p[1], p[2]);
      Mark(y, x);
      any = true;
    }
  }
  return any || fresh;
}

}  // namespace host
