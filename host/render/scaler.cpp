#include "host/render/scaler.h"

#include <algorithm>
#include <cstring>

namespace render {

bool ParseScaler(std::string_view name, Scaler& scaler) {
  for (Scaler s : {Scaler::kSharp, Scaler::kInteger, Scaler::kNearest}) {
    if (name == ScalerName(s)) {
      scaler = s;
      return true;
    }
  }
  return false;
}

const char* ScalerName(Scaler scaler) {
  switch (scaler) {
    case Scaler::kSharp:
      return "sharp";
    case Scaler::kInteger:
      return "integer";
    case Scaler::kNearest:
      return "nearest";
  }
  return "sharp";
}

PictureRect FitPicture(int width, int height) {
  PictureRect r{};
  if (width <= 0 || height <= 0) return r;
  if (static_cast<int64_t>(width) * 3 >= static_cast<int64_t>(height) * 4) {
    r.h = height;
    r.w = static_cast<int>((static_cast<int64_t>(height) * 4 + 1) / 3);
  } else {
    r.w = width;
    r.h = static_cast<int>((static_cast<int64_t>(width) * 3 + 2) / 4);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

namespace {

// Source pixel s shows at picture positions [first, end): the positions that
// take it as a, or as b with some weight.
void Spans(int sourceLength, AxisMap& m) {
  m.first.assign(static_cast<size_t>(sourceLength), 0);
  m.end.assign(static_cast<size_t>(sourceLength), 0);
  std::vector<bool> seen(static_cast<size_t>(sourceLength), false);
  auto mark = [&](int s, int i) {
    if (!seen[s]) m.first[s] = i;
    seen[s] = true;
    m.end[s] = i + 1;
  };
  for (int i = 0; i < static_cast<int>(m.a.size()); i++) {
    mark(m.a[i], i);
    if (m.weight[i]) mark(m.b[i], i);
  }
  // A source pixel too small to show (a picture smaller than its source)
  // still has an empty place between its neighbours.
  int next = static_cast<int>(m.a.size());
  for (int s = sourceLength - 1; s >= 0; s--) {
    if (!seen[s]) m.first[s] = m.end[s] = next;
    next = m.first[s];
  }
}

// Position i of `length` takes source pixel (2i + 1) * source / (2 length).
AxisMap NearestAxis(int source, int length) {
  AxisMap m;
  for (int i = 0; i < length; i++) {
    auto s = static_cast<uint16_t>((2 * static_cast<int64_t>(i) + 1) * source / (2 * length));
    m.a.push_back(s);
    m.b.push_back(s);
    m.weight.push_back(0);
  }
  Spans(source, m);
  return m;
}

// Each source pixel k times (the largest whole k that fits), then linear from
// source * k to length: position i samples the prescaled picture at
// (i + 1/2) * source * k / length - 1/2, between two prescaled pixels that
// are the same source pixel except at one position per source edge.
AxisMap SharpAxis(int source, int length, int& k) {
  k = std::max(1, length / source);
  const int64_t pre = static_cast<int64_t>(source) * k;
  AxisMap m;
  for (int i = 0; i < length; i++) {
    int64_t num = (2 * static_cast<int64_t>(i) + 1) * pre - length;  // p * 2 length
    int64_t den = 2 * static_cast<int64_t>(length);
    int64_t p0 = num >= 0 ? num / den : -((-num + den - 1) / den);
    int64_t frac = num - p0 * den;  // 0 .. den - 1
    int64_t q0 = std::clamp<int64_t>(p0, 0, pre - 1), q1 = std::clamp<int64_t>(p0 + 1, 0, pre - 1);
    auto a = static_cast<uint16_t>(q0 / k), b = static_cast<uint16_t>(q1 / k);
    auto w = static_cast<uint16_t>((frac * 256 + den / 2) / den);
    if (a == b || w == 0) {
      b = a;
      w = 0;
    } else if (w >= 256) {
      a = b;
      w = 0;
    }
    m.a.push_back(a);
    m.b.push_back(b);
    m.weight.push_back(w);
  }
  Spans(source, m);
  return m;
}

}  // namespace

ScaleMap MapPicture(Scaler scaler, int srcW, int srcH, int dstW, int dstH) {
  ScaleMap m;
  m.srcW = srcW;
  m.srcH = srcH;
  m.dstW = dstW;
  m.dstH = dstH;
  m.scaler = scaler;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return m;
  int whole = std::min(dstW / srcW, dstH / srcH);
  if (scaler == Scaler::kInteger && whole >= 1) {
    m.rect = {(dstW - srcW * whole) / 2, (dstH - srcH * whole) / 2, srcW * whole, srcH * whole};
    m.prescaleX = m.prescaleY = whole;
    m.x = NearestAxis(srcW, m.rect.w);
    m.y = NearestAxis(srcH, m.rect.h);
    return m;
  }
  // A drawable smaller than the source has no whole multiple: fit it.
  m.rect = FitPicture(dstW, dstH);
  if (scaler == Scaler::kSharp) {
    m.x = SharpAxis(srcW, m.rect.w, m.prescaleX);
    m.y = SharpAxis(srcH, m.rect.h, m.prescaleY);
  } else {
    m.scaler = Scaler::kNearest;
    m.x = NearestAxis(srcW, m.rect.w);
    m.y = NearestAxis(srcH, m.rect.h);
  }
  return m;
}

PictureRect AffectedRect(const ScaleMap& map, int sx0, int sy0, int sx1, int sy1) {
  sx0 = std::max(sx0, 0);
  sy0 = std::max(sy0, 0);
  sx1 = std::min(sx1, map.srcW);
  sy1 = std::min(sy1, map.srcH);
  if (sx1 <= sx0 || sy1 <= sy0 || map.x.a.empty() || map.y.a.empty()) return {0, 0, 0, 0};
  int x0 = map.x.first[sx0], x1 = map.x.end[sx1 - 1];
  int y0 = map.y.first[sy0], y1 = map.y.end[sy1 - 1];
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {map.rect.x + x0, map.rect.y + y0, x1 - x0, y1 - y0};
}

PictureRect ScaleRegion(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                        int sx0, int sy0, int sx1, int sy1) {
  PictureRect r = AffectedRect(map, sx0, sy0, sx1, sy1);
  if (r.w == 0) return r;
  const int x0 = r.x - map.rect.x, x1 = x0 + r.w;
  const int y0 = r.y - map.rect.y, y1 = y0 + r.h;
  // One source row across [x0, x1): two of them make a blended row.
  thread_local std::vector<uint32_t> lines[2];
  int lineRow[2] = {-1, -1};
  auto line = [&](int row) -> const uint32_t* {
    for (int k = 0; k < 2; k++) {
      if (lineRow[k] == row) return lines[k].data();
    }
    // Rows come in order: the older one goes.
    int k = lineRow[0] <= lineRow[1] ? 0 : 1;
    lines[k].resize(static_cast<size_t>(x1 - x0));
    uint32_t* out = lines[k].data();
    const uint32_t* s = src + static_cast<size_t>(row) * map.srcW;
    for (int x = x0; x < x1; x++) {
      uint16_t w = map.x.weight[x];
      uint32_t p = s[map.x.a[x]];
      *out++ = w ? Blend(p, s[map.x.b[x]], w) : p;
    }
    lineRow[k] = row;
    return lines[k].data();
  };
  const size_t bytes = static_cast<size_t>(r.w) * 4;
  for (int y = y0; y < y1; y++) {
    uint32_t* out = dst + static_cast<size_t>(map.rect.y + y) * pitch + r.x;
    uint16_t w = map.y.weight[y];
    const uint32_t* a = line(map.y.a[y]);
    if (!w) {
      std::memcpy(out, a, bytes);
      continue;
    }
    const uint32_t* b = line(map.y.b[y]);
    for (int x = 0; x < r.w; x++) out[x] = Blend(a[x], b[x], w);
  }
  return r;
}

void ScalePicture(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                  uint32_t black) {
  const PictureRect& r = map.rect;
  for (int y = 0; y < map.dstH; y++) {
    uint32_t* row = dst + static_cast<size_t>(y) * pitch;
    if (y < r.y || y >= r.y + r.h) {
      std::fill(row, row + map.dstW, black);
      continue;
    }
    std::fill(row, row + r.x, black);
    std::fill(row + r.x + r.w, row + map.dstW, black);
  }
  ScaleRegion(map, src, dst, pitch, 0, 0, map.srcW, map.srcH);
}

}  // namespace render
