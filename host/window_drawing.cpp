#include "host/window_drawing.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rectangles that lie close together go to the display as one when that
// sends at most this many pixels more: each costs a request.
constexpr int kJoinSlackPixels = 1024;

void Join(std::vector<render::PictureRect>& rects, const render::PictureRect& r) {
  if (!rects.empty()) {
    render::PictureRect& last = rects.back();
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

void PictureDrawer::Draw(WindowPicture& picture, render::Scaler scaler, uint32_t* dst,
                         size_t pitch, int w, int h, const PixelLayout& layout, uint32_t black,
                         bool full) {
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
  spanFirst_.assign(static_cast<size_t>(srcH), 0);
  spanEnd_.assign(static_cast<size_t>(srcH), 0);
  // The spans come row by row.
  for (int i = 0; i < static_cast<int>(spans.size()); i++) {
    const int r = spans[i].row;
    if (spanEnd_[r] == 0) spanFirst_[r] = i;
    spanEnd_[r] = i + 1;
  }
  const render::AxisMap& xm = map_.x;
  const render::AxisMap::Tap* yt = map_.y.taps.data();
  // The picture columns of a source row's spans, joined with those already
  // in cols_ (in order; touching runs become one).
  auto addColumns = [&](int row) {
    scratch_.swap(cols_);
    cols_.clear();
    auto push = [&](int c0, int c1) {
      if (c1 <= c0) return;
      if (!cols_.empty() && c0 <= cols_.back().second) {
        cols_.back().second = std::max(cols_.back().second, c1);
      } else {
        cols_.emplace_back(c0, c1);
      }
    };
    size_t k = 0;
    for (int i = spanFirst_[row]; i < spanEnd_[row]; i++) {
      const int c0 = xm.first[spans[i].x0], c1 = xm.end[spans[i].x1 - 1];
      for (; k < scratch_.size() && scratch_[k].first <= c0; k++) {
        push(scratch_[k].first, scratch_[k].second);
      }
      push(c0, c1);
    }
    for (; k < scratch_.size(); k++) push(scratch_[k].first, scratch_[k].second);
  };
  bandTop_ = -1;
  int nextY = 0, drawnY = -2;
  const uint32_t* src = picture.Pixels();
  for (int r = spans.front().row; r <= spans.back().row; r++) {
    if (spanEnd_[r] == 0) continue;
    const int y1 = map_.y.end[r];
    for (int y = std::max(map_.y.first[r], nextY); y < y1; y++) {
      const render::AxisMap::Tap& t = yt[y];
      // A repeat of the row above shows the same source row: copied.
      const bool repeat = y == drawnY + 1 && !t.weight && !yt[y - 1].weight && yt[y - 1].a == t.a;
      if (!repeat) {
        cols_.clear();
        if (spanEnd_[t.a]) addColumns(t.a);
        if (t.weight && t.b != t.a && spanEnd_[t.b]) addColumns(t.b);
      }
      if (cols_.empty()) {
        EndBand();
        continue;
      }
      uint32_t* out = dst + static_cast<size_t>(map_.rect.y + y) * pitch + map_.rect.x;
      if (repeat) {
        for (auto [c0, c1] : cols_) {
          std::memcpy(out + c0, out - pitch + c0, static_cast<size_t>(c1 - c0) * 4);
        }
      } else {
        DrawRow(src, out, y);
      }
      drawnY = y;
      if (bandTop_ < 0 || bandEnd_ != y || cols_ != bandCols_) {
        EndBand();
        bandTop_ = y;
        bandCols_ = cols_;
      }
      bandEnd_ = y + 1;
    }
    nextY = std::max(nextY, y1);
  }
  EndBand();
}

void PictureDrawer::DrawRow(const uint32_t* src, uint32_t* out, int y) {
  const render::AxisMap::Tap& t = map_.y.taps[y];
  const uint32_t* a = src + static_cast<size_t>(t.a) * map_.srcW;
  const uint32_t* b = src + static_cast<size_t>(t.b) * map_.srcW;
  for (auto [c0, c1] : cols_) {
    const int n = c1 - c0;
    if (!t.weight) {
      render::ScaleLine(map_, a, c0, n, out + c0);
      continue;
    }
    if (lineA_.size() < static_cast<size_t>(n)) {
      lineA_.resize(static_cast<size_t>(n));
      lineB_.resize(static_cast<size_t>(n));
    }
    render::ScaleLine(map_, a, c0, n, lineA_.data());
    render::ScaleLine(map_, b, c0, n, lineB_.data());
    render::BlendLine(lineA_.data(), lineB_.data(), out + c0, n, t.weight);
  }
}

void PictureDrawer::EndBand() {
  if (bandTop_ < 0) return;
  const int top = map_.rect.y + bandTop_, h = bandEnd_ - bandTop_;
  for (auto [c0, c1] : bandCols_) {
    const render::PictureRect r{map_.rect.x + c0, top, c1 - c0, h};
    drawn_.push_back(r);
    if (bounds_.w == 0) {
      bounds_ = r;
    } else {
      const int x0 = std::min(bounds_.x, r.x), x1 = std::max(bounds_.x + bounds_.w, r.x + r.w);
      const int y1 = std::max(bounds_.y + bounds_.h, r.y + r.h);
      bounds_ = {x0, bounds_.y, x1 - x0, y1 - bounds_.y};
    }
  }
  bandTop_ = -1;
}

}  // namespace host
