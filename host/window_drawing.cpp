#include "host/window_drawing.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rectangles that lie close together go to the display as one when that
// sends at most this many pixels more: each costs a request, but on Xvfb the
// pixels sent cost more than the requests saved beyond a few hundred.
constexpr int kJoinSlackPixels = 256;
// How many of the rectangles before are looked at: the pieces of one star
// are in bands one below the other, the other stars' pieces between them.
constexpr int kJoinLookBack = 16;

void Join(std::vector<render::PictureRect>& rects, const render::PictureRect& r) {
  const int n = static_cast<int>(rects.size());
  for (int k = n - 1; k >= std::max(0, n - kJoinLookBack); k--) {
    render::PictureRect& o = rects[k];
    int x0 = std::min(o.x, r.x), y0 = std::min(o.y, r.y);
    int x1 = std::max(o.x + o.w, r.x + r.w), y1 = std::max(o.y + o.h, r.y + r.h);
    int64_t joined = static_cast<int64_t>(x1 - x0) * (y1 - y0);
    int64_t apart = static_cast<int64_t>(o.w) * o.h + static_cast<int64_t>(r.w) * r.h;
    if (joined <= apart + kJoinSlackPixels) {
      o = {x0, y0, x1 - x0, y1 - y0};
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
  joined_.clear();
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

const std::vector<render::PictureRect>& PictureDrawer::Joined() {
  if (joined_.empty()) {
    for (const render::PictureRect& r : drawn_) Join(joined_, r);
  }
  return joined_;
}

void PictureDrawer::DrawChanged(const WindowPicture& picture, uint32_t* dst, size_t pitch) {
  const std::vector<WindowPicture::Span>& spans = picture.Changed();
  if (spans.empty()) return;
  const int srcH = picture.Height();
  colFirst_.assign(static_cast<size_t>(srcH), 0);
  colEnd_.assign(static_cast<size_t>(srcH), 0);
  cols_.clear();
  // Each changed source row's picture columns, once: its spans mapped across
  // and joined where they touch. The spans come row by row.
  const render::AxisMap& xm = map_.x;
  for (const WindowPicture::Span& s : spans) {
    const int c0 = xm.first[s.x0], c1 = xm.end[s.x1 - 1];
    if (c1 <= c0) continue;
    if (colEnd_[s.row] == 0) {
      colFirst_[s.row] = static_cast<int>(cols_.size());
    } else if (c0 <= cols_.back().c1) {
      cols_.back().c1 = std::max(cols_.back().c1, c1);
      continue;
    }
    cols_.push_back({c0, c1});
    colEnd_[s.row] = static_cast<int>(cols_.size());
  }
  const render::AxisMap::Tap* yt = map_.y.taps.data();
  const uint32_t* src = picture.Pixels();
  bandTop_ = -1;
  int nextY = 0;
  for (int r = spans.front().row; r <= spans.back().row; r++) {
    if (colEnd_[r] == 0) continue;
    const int y1 = map_.y.end[r];
    for (int y = std::max(map_.y.first[r], nextY); y < y1; y++) {
      const render::AxisMap::Tap& t = yt[y];
      const Columns* cols = cols_.data() + colFirst_[t.a];
      int n = colEnd_[t.a] - colFirst_[t.a];
      if (t.weight && t.b != t.a && colEnd_[t.b] != 0) {
        if (n == 0) {
          cols = cols_.data() + colFirst_[t.b];
          n = colEnd_[t.b] - colFirst_[t.b];
        } else {
          Union(cols, n, cols_.data() + colFirst_[t.b], colEnd_[t.b] - colFirst_[t.b]);
          cols = both_.data();
          n = static_cast<int>(both_.size());
        }
      }
      if (n == 0) {
        bandTop_ = -1;
        continue;
      }
      uint32_t* out = dst + static_cast<size_t>(map_.rect.y + y) * pitch + map_.rect.x;
      // The rows below mostly take the same columns: their memory is asked
      // for while this one is drawn.
      if (y + 2 < map_.rect.h) {
        for (int i = 0; i < n; i++) __builtin_prefetch(out + 2 * pitch + cols[i].c0, 1);
      }
      DrawRow(src, out, t, cols, n);
      AddToBand(y, cols, n);
    }
    nextY = std::max(nextY, y1);
  }
}

void PictureDrawer::Union(const Columns* a, int na, const Columns* b, int nb) {
  both_.clear();
  int i = 0, j = 0;
  while (i < na || j < nb) {
    const Columns c = j >= nb || (i < na && a[i].c0 <= b[j].c0) ? a[i++] : b[j++];
    if (!both_.empty() && c.c0 <= both_.back().c1) {
      both_.back().c1 = std::max(both_.back().c1, c.c1);
    } else {
      both_.push_back(c);
    }
  }
}

void PictureDrawer::DrawRow(const uint32_t* src, uint32_t* out, const render::AxisMap::Tap& t,
                            const Columns* cols, int n) {
  const uint32_t* a = src + static_cast<size_t>(t.a) * map_.srcW;
  const uint32_t* b = src + static_cast<size_t>(t.b) * map_.srcW;
  const int k = map_.x.repeat;
  for (int i = 0; i < n; i++) {
    const int c0 = cols[i].c0, w = cols[i].c1 - c0;
    if (!t.weight) {
      render::ScaleLine(map_, a, c0, w, out + c0);
      continue;
    }
    if (line_.size() < 2 * static_cast<size_t>(w)) line_.resize(2 * static_cast<size_t>(w));
    if (k > 0 && c0 % k == 0 && w % k == 0) {
      // Each source pixel repeated: mixed once, then repeated.
      render::BlendLine(a + c0 / k, b + c0 / k, line_.data(), w / k, t.weight);
      render::RepeatLine(line_.data(), w / k, k, out + c0);
      continue;
    }
    render::ScaleLine(map_, a, c0, w, line_.data());
    render::ScaleLine(map_, b, c0, w, line_.data() + w);
    render::BlendLine(line_.data(), line_.data() + w, out + c0, w, t.weight);
  }
}

void PictureDrawer::AddToBand(int y, const Columns* cols, int n) {
  // The row joins the band above when it has the same columns.
  if (bandTop_ >= 0 && bandEnd_ == y && bandCount_ == n) {
    render::PictureRect* band = drawn_.data() + drawn_.size() - n;
    bool same = true;
    for (int i = 0; i < n && same; i++) {
      same = band[i].x == map_.rect.x + cols[i].c0 && band[i].w == cols[i].c1 - cols[i].c0;
    }
    if (same) {
      for (int i = 0; i < n; i++) band[i].h++;
      bandEnd_ = y + 1;
      bounds_.h = map_.rect.y + y + 1 - bounds_.y;
      return;
    }
  }
  bandTop_ = y;
  bandEnd_ = y + 1;
  bandCount_ = n;
  const int top = map_.rect.y + y;
  const int x0 = map_.rect.x + cols[0].c0, x1 = map_.rect.x + cols[n - 1].c1;
  if (bounds_.w == 0) {
    bounds_ = {x0, top, x1 - x0, 1};
  } else {
    const int left = std::min(bounds_.x, x0), right = std::max(bounds_.x + bounds_.w, x1);
    bounds_ = {left, bounds_.y, right - left, top + 1 - bounds_.y};
  }
  for (int i = 0; i < n; i++)
    drawn_.push_back({map_.rect.x + cols[i].c0, top, cols[i].c1 - cols[i].c0, 1});
}

}  // namespace host
