#include "host/window/window_drawing.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rectangles that lie close together go to the display as one when that
// sends at most this many pixels more: each costs a request, and each pixel
// sent a copy by the X server. Measured on Xvfb in the stars at 1280x960,
// 256 costs the server an eighth less than 1024 (which sends a tenth of the
// window for a few thousand changed pixels) and 64 no less; ours is the same.
constexpr int kJoinSlackPixels = 256;

// How many of the latest rectangles a new one may join: the changed spans
// come row by row, so a star's rectangle meets those of the rows just above.
constexpr size_t kJoinLookBack = 8;

// r joins one of the latest rectangles when that costs few pixels more.
void Join(std::vector<render::PictureRect>& rects, const render::PictureRect& r) {
  const size_t n = rects.size(), from = n > kJoinLookBack ? n - kJoinLookBack : 0;
  for (size_t i = n; i-- > from;) {
    render::PictureRect& last = rects[i];
    // The rectangles come down the screen: one whose bottom lies so far
    // above that the rows between cost more than the slack, and those
    // before it, are left.
    const int64_t between = r.y - (last.y + last.h);
    if (between > 0 && between * std::max(last.w, r.w) > kJoinSlackPixels) break;
    int x0 = std::min(last.x, r.x), y0 = std::min(last.y, r.y);
    int x1 = std::max(last.x + last.w, r.x + r.w), y1 = std::max(last.y + last.h, r.y + r.h);
    int64_t joined = static_cast<int64_t>(x1 - x0) * (y1 - y0);
    int64_t apart = static_cast<int64_t>(last.w) * last.h + static_cast<int64_t>(r.w) * r.h;
    if (joined <= apart + kJoinSlackPixels) {
      last = {x0, y0, x1 - x0, y1 - y0};
      return;
    }
  }
  rects.push_back(r);
}

}  // namespace

bool PictureDrawer::Map(const WindowPicture& picture, render::Scaler scaler, int w, int h) {
  if (map_.dstW == w && map_.dstH == h && map_.srcW == picture.Width() &&
      map_.srcH == picture.Height() && map_.scaler == scaler && !map_.x.taps.empty()) {
    return false;
  }
  map_ = render::MapPicture(scaler, picture.Width(), picture.Height(), w, h);
  // A map that fell back (a drawable smaller than the picture) keeps the
  // scaler asked for, so that it is not made again every picture.
  map_.scaler = scaler;
  return true;
}

void PictureDrawer::Draw(WindowPicture& picture, render::Scaler scaler, uint32_t* dst, size_t pitch,
                         int w, int h, const PixelLayout& layout, uint32_t black, bool full) {
  drawn_.clear();
  bounds_ = {0, 0, 0, 0};
  all_ = false;
  picture.SetLayout(layout);
  if (picture.Empty()) {
    for (int y = 0; y < h; y++) std::fill(dst + y * pitch, dst + y * pitch + w, black);
    full = true;
  } else if (Map(picture, scaler, w, h) || full || picture.AllChanged()) {
    render::ScalePicture(map_, picture.Pixels(), dst, pitch, black);
    full = true;
  } else {
    DrawChanged(picture, dst, pitch);
  }
  if (full) {
    all_ = true;
    drawn_.assign(1, {0, 0, w, h});
    bounds_ = drawn_[0];
  }
  picture.ClearChanges();
}

void PictureDrawer::DrawChanged(const WindowPicture& picture, uint32_t* dst, size_t pitch) {
  // Span by span: measured, drawing a span's few screen rows at once (a
  // mixed row between two changed rows twice) costs less than going over
  // the screen row by row to draw each pixel once.
  const std::vector<WindowPicture::Span>& spans = picture.Changed();
  placed_.resize(spans.size());
  // The few pixels of a star in the mode 13h frame are drawn from its bytes:
  // measured, with the caches the sleep between retraces leaves, reading a
  // quarter of the memory pays for the colour lookup. The rest (and every
  // span of an RGBA picture) are drawn here from the screen pixels.
  if (!picture.IsIndexed() ||
      !render::ScaleIndexedSpans(map_, picture.Frame(), picture.Colours(), dst, pitch, spans.data(),
                                 spans.size(), placed_.data())) {
    std::fill(placed_.begin(), placed_.end(), render::PictureRect{0, 0, 0, 0});
  }
  // The screen rows of the spans drawn here, a few ahead, are asked for
  // before they are written: after a sleep each row is a miss of the cache
  // and the TLB.
  general_.clear();
  for (size_t i = 0; i < spans.size(); i++) {
    if (placed_[i].w == 0) general_.push_back(i);
  }
  constexpr size_t kAhead = 10;
  auto prefetch = [&](size_t i) {
    const WindowPicture::Span& s = spans[i];
    const render::PictureRect r = render::AffectedRect(map_, s.x0, s.row, s.x1, s.row + 1);
    for (int y = r.y; y < r.y + r.h; y++) {
      const uint32_t* p = dst + static_cast<size_t>(y) * pitch + r.x;
      // Every cache line of the row, up to a few.
      for (int x = 0; x < std::min(r.w, 64); x += 16) __builtin_prefetch(p + x, 1);
      __builtin_prefetch(p + r.w - 1, 1);
    }
  };
  for (size_t j = 0; j < std::min(kAhead, general_.size()); j++) prefetch(general_[j]);
  size_t next = 0;  // in general_, the next span drawn here
  for (size_t i = 0; i < spans.size(); i++) {
    render::PictureRect r = placed_[i];
    if (r.w == 0) {
      if (next + kAhead < general_.size()) prefetch(general_[next + kAhead]);
      next++;
      const WindowPicture::Span& s = spans[i];
      r = render::ScaleRegion(map_, picture.Pixels(), dst, pitch, s.x0, s.row, s.x1, s.row + 1);
    }
    if (r.w <= 0 || r.h <= 0) continue;
    Join(drawn_, r);
    if (bounds_.w == 0) {
      bounds_ = r;
      continue;
    }
    const int x0 = std::min(bounds_.x, r.x), y0 = std::min(bounds_.y, r.y);
    const int x1 = std::max(bounds_.x + bounds_.w, r.x + r.w);
    const int y1 = std::max(bounds_.y + bounds_.h, r.y + r.h);
    bounds_ = {x0, y0, x1 - x0, y1 - y0};
  }
}

}  // namespace host
