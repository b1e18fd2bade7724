#include "host/window_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/render/frame_rgb.h"

namespace host {
namespace {

constexpr int kFrameWidth = 320, kFrameHeight = 200;

}  // namespace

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
  for (int x = 0; x < kFrameWidth; x += 16) {
    Bytes v;
    std::memcpy(&v, row + x, 16);
    in |= reinterpret_cast<Bytes>(static_cast<Bytes>(v - lo) <= range);
  }
  const auto words = reinterpret_cast<Words>(in);
  return (words[0] | words[1]) != 0;
}

// The top bit of each byte of a word that is not zero.
uint64_t ChangedBytes(uint64_t d) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return (((d & kLow7) + kLow7) | d) & ~kLow7;
}

// The place in memory of the first byte a mask of ChangedBytes marks; the
// mark goes.
int TakeFirstByte(uint64_t& m) {
  if constexpr (std::endian::native == std::endian::little) {
    const int bit = std::countr_zero(m);
    m &= m - 1;
    return bit >> 3;
  } else {
    const int bit = std::countl_zero(m);
    m &= ~(uint64_t{1} << 63 >> bit);
    return bit >> 3;
  }
}

}  // namespace

bool WindowPicture::TakeIndexed(const uint8_t* frame, const uint8_t* dac) {
  bool fresh = !indexed_ || width_ != kFrameWidth || height_ != kFrameHeight;
  if (fresh) Resize(kFrameWidth, kFrameHeight, true);
  // Which colours changed: a colour cycle changes a few, a fade all of them.
  bool colourChanged[256];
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
      for (int x = 0; x < kFrameWidth; x++) {
        if (now[x] == shown[x] && !colourChanged[now[x]]) continue;
        shown[x] = now[x];
        out[x] = lut_[now[x]];
        Mark(y, x);
        any = true;
      }
      continue;
    }
    // Thirty-two pixels at a time; of eight that differ, each changed one,
    // found from the bytes that differ without a test per pixel.
    for (int x = 0; x < kFrameWidth; x += 32) {
      uint64_t a[4], b[4];
      std::memcpy(a, now + x, 32);
      std::memcpy(b, shown + x, 32);
      if (((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0) continue;
      for (int w = 0; w < 4; w++) {
        for (uint64_t m = ChangedBytes(a[w] ^ b[w]); m != 0;) {
          const int i = x + w * 8 + TakeFirstByte(m);
          Mark(y, i);
          out[i] = lut_[now[i]];
        }
      }
      std::memcpy(shown + x, now + x, 32);
      any = true;
    }
  }
  return any;
}

bool WindowPicture::TakeRgba(const uint8_t* rgba, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  bool fresh = indexed_ || width != width_ || height != height_;
  if (fresh) Resize(width, height, false);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  bool any = false;
  for (int y = 0; y < height; y++) {
    const uint8_t* now = rgba + y * rowBytes;
    uint8_t* shown = frame_.data() + y * rowBytes;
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
