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

// Regions up to this wide are drawn from lines on the stack.
constexpr int kNarrow = kNarrowRegion;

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
  // A position mixes a with b; smaller than its source, the picture also
  // passes over the pixels between them.
  for (int i = 0; i < static_cast<int>(m.taps.size()); i++) {
    const AxisMap::Tap& t = m.taps[i];
    for (int s = t.a; s <= (t.weight ? t.b : t.a); s++) mark(s, i);
    if (t.weight) m.pure = false;
  }
  // A source pixel too small to show (a picture smaller than its source)
  // still has an empty place between its neighbours.
  int next = static_cast<int>(m.taps.size());
  for (int s = sourceLength - 1; s >= 0; s--) {
    if (!seen[s]) m.first[s] = m.end[s] = next;
    next = m.first[s];
  }
  const int k = static_cast<int>(m.taps.size()) / sourceLength;
  bool uniform = m.pure && k >= 1 && k * sourceLength == static_cast<int>(m.taps.size());
  for (int s = 0; uniform && s < sourceLength; s++) {
    uniform = m.first[s] == s * k && m.end[s] == (s + 1) * k;
  }
  m.repeat = uniform ? k : 0;
}

// Each of n source pixels k times, k fixed: the compiler stores each as one
// vector.
template <int k>
void Repeat(const uint32_t* row, int n, uint32_t* out) {
  for (int s = 0; s < n; s++) {
    for (int i = 0; i < k; i++) out[s * k + i] = row[s];
  }
}

// Position i of `length` takes source pixel (2i + 1) * source / (2 length).
AxisMap NearestAxis(int source, int length) {
  AxisMap m;
  for (int i = 0; i < length; i++) {
    auto s = static_cast<uint16_t>((2 * static_cast<int64_t>(i) + 1) * source / (2 * length));
    m.taps.push_back({s, s, 0});
  }
  Spans(source, m);
  return m;
}

// Each source pixel k times (the largest whole k that fits), then one linear
// step from source * k to length that weighs by area: position i covers
// [i, i + 1) * source * k / length of the prescaled picture, and where that
// straddles the edge of two source pixels it mixes them by their shares. So
// a source pixel is exactly length / source long, of which one position at
// each edge may be mixed.
AxisMap SharpAxis(int source, int length, int& k) {
  k = std::max(1, length / source);
  const int64_t pre = static_cast<int64_t>(source) * k;
  const int64_t unit = static_cast<int64_t>(length) * k;  // one source pixel, in lo/hi units
  AxisMap m;
  for (int i = 0; i < length; i++) {
    int64_t lo = i * pre, hi = (i + 1) * pre;  // prescaled position times length
    auto a = static_cast<uint16_t>(lo / unit), b = static_cast<uint16_t>((hi - 1) / unit);
    uint16_t w = 0;
    if (b != a) {
      int64_t share = hi - b * unit;  // of b, out of pre
      w = static_cast<uint16_t>((share * 256 + pre / 2) / pre);
      if (w == 0) b = a;
      if (w >= 256) a = b, w = 0;
    }
    m.taps.push_back({a, w ? b : a, w});
  }
  Spans(source, m);
  return m;
}

// Two rows of n pixels mixed, channel by channel (as Blend): in bytes and
// 16-bit sums, which the compiler does many at a time.
void BlendLine(const uint32_t* a, const uint32_t* b, uint32_t* out, int n, uint32_t w) {
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  auto* po = reinterpret_cast<uint8_t*>(out);
  const auto wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256 - w);
  for (int i = 0; i < n * 4; i++) {
    po[i] = static_cast<uint8_t>(static_cast<uint16_t>(pa[i] * wa + pb[i] * wb) >> 8);
  }
}

// One source row across picture columns [x0, x0 + w). Where no column mixes
// two source pixels each source pixel is repeated over its own columns.
void RepeatLine(const uint32_t* row, int n, int k, uint32_t* out) {
  switch (k) {
    case 1:
      std::memcpy(out, row, static_cast<size_t>(n) * 4);
      return;
    case 2:
      return Repeat<2>(row, n, out);
    case 3:
      return Repeat<3>(row, n, out);
    case 4:
      return Repeat<4>(row, n, out);
    case 5:
      return Repeat<5>(row, n, out);
    case 6:
      return Repeat<6>(row, n, out);
    default:
      for (int s = 0; s < n; s++) std::fill(out + s * k, out + (s + 1) * k, row[s]);
  }
}

void ScaleLine(const ScaleMap& map, const uint32_t* row, int x0, int w, uint32_t* out) {
  const AxisMap& m = map.x;
  if (const int k = m.repeat; k > 0 && x0 % k == 0 && w % k == 0) {
    return RepeatLine(row + x0 / k, w / k, k, out);
  }
  const AxisMap::Tap* t = m.taps.data() + x0;
  if (!m.pure) {
    for (int x = 0; x < w; x++)
      out[x] = t[x].weight ? Blend(row[t[x].a], row[t[x].b], t[x].weight) : row[t[x].a];
    return;
  }
  for (int s = t[0].a; s <= t[w - 1].a; s++) {
    const uint32_t v = row[s];
    const int from = std::max(m.first[s], x0) - x0, to = std::min(m.end[s], x0 + w) - x0;
    for (int x = from; x < to; x++) out[x] = v;
  }
}

// The picture rectangle r (drawable coordinates) of a picture whose columns
// repeat each source pixel k times, source pixel by source pixel.
template <int k>
void NarrowRepeated(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                    const PictureRect& r) {
  const int s0 = (r.x - map.rect.x) / k, n = r.w / k;
  const int y0 = r.y - map.rect.y, y1 = y0 + r.h;
  for (int y = y0; y < y1; y++) {
    const AxisMap::Tap& t = map.y.taps[y];
    const uint32_t* a = src + static_cast<size_t>(t.a) * map.srcW + s0;
    const uint32_t* b = src + static_cast<size_t>(t.b) * map.srcW + s0;
    uint32_t* out = dst + static_cast<size_t>(map.rect.y + y) * pitch + r.x;
    for (int s = 0; s < n; s++) {
      const uint32_t v = t.weight ? Blend(a[s], b[s], t.weight) : a[s];
      for (int i = 0; i < k; i++) out[s * k + i] = v;
    }
  }
}

// Spans of an indexed source through its colours, one source row each, of a
// picture whose columns repeat each source pixel k times (0: any repeat,
// map.x.repeat). A star's span costs few instructions, and the screen rows a
// few spans ahead are asked for before they are written: after a sleep each
// row of a star is a miss of the cache and the TLB, and waited for one by
// one they cost more than all the drawing.
template <int k>
void IndexedSpans(const ScaleMap& map, const uint8_t* src, const uint32_t* colours, uint32_t* dst,
                  size_t pitch, const SourceSpan* spans, size_t count, PictureRect* drawn) {
  const int repeat = k > 0 ? k : map.x.repeat;
  const AxisMap::Tap* taps = map.y.taps.data();
  const int* rowFirst = map.y.first.data();
  const int* rowEnd = map.y.end.data();
  const int left = map.rect.x, top = map.rect.y, srcW = map.srcW, srcH = map.srcH;
  auto place = [&](size_t i) {
    const SourceSpan s = spans[i];
    const int w = (s.x1 - s.x0) * repeat;
    PictureRect r{0, 0, 0, 0};
    if (s.row >= 0 && s.row < srcH && s.x0 >= 0 && s.x1 <= srcW && w > 0 && w <= kNarrow) {
      r = {left + s.x0 * repeat, top + rowFirst[s.row], w, rowEnd[s.row] - rowFirst[s.row]};
      const uint32_t* p = dst + static_cast<size_t>(r.y) * pitch + r.x;
      for (int y = 0; y < r.h; y++, p += pitch) {
        // Every cache line of the row: a star's row is in one or two. (The
        // drawer's look-ahead for wider spans is much the same; measured, one
        // helper for both cost 1.2 times as much with cold caches.)
        __builtin_prefetch(p, 1);
        for (int x = 16; x < w; x += 16) __builtin_prefetch(p + x, 1);
        __builtin_prefetch(p + w - 1, 1);
      }
    }
    drawn[i] = r;
  };
  // Each value k times along a screen row.
  auto put = [](uint32_t* out, int x, uint32_t v, int times) {
    if constexpr (k > 0) {
      for (int j = 0; j < k; j++) out[x * k + j] = v;
    } else {
      std::fill(out + x * times, out + (x + 1) * times, v);
    }
  };
  constexpr size_t kAhead = 10;
  for (size_t i = 0; i < std::min(kAhead, count); i++) place(i);
  for (size_t i = 0; i < count; i++) {
    if (i + kAhead < count) place(i + kAhead);
    // Copies: the screen pixels written below may alias them for the compiler.
    const PictureRect r = drawn[i];
    if (r.w == 0) continue;
    const SourceSpan s = spans[i];
    const int n = s.x1 - s.x0, y1 = r.y - top + r.h;
    uint32_t* out = dst + static_cast<size_t>(r.y) * pitch + r.x;
    for (int y = r.y - top; y < y1; y++, out += pitch) {
      const AxisMap::Tap t = taps[y];
      const uint8_t* a = src + static_cast<size_t>(t.a) * srcW + s.x0;
      if (t.weight == 0) {
        for (int x = 0; x < n; x++) put(out, x, colours[a[x]], repeat);
        continue;
      }
      const uint8_t* b = src + static_cast<size_t>(t.b) * srcW + s.x0;
      for (int x = 0; x < n; x++)
        put(out, x, Blend(colours[a[x]], colours[b[x]], t.weight), repeat);
    }
  }
}

}  // namespace

bool ScaleIndexedSpans(const ScaleMap& map, const uint8_t* src, const uint32_t* colours,
                       uint32_t* dst, size_t pitch, const SourceSpan* spans, size_t count,
                       PictureRect* drawn) {
  if (map.x.repeat <= 0 || map.y.taps.empty()) return false;
  switch (map.x.repeat) {
    case 2:
      IndexedSpans<2>(map, src, colours, dst, pitch, spans, count, drawn);
      break;
    case 3:
      IndexedSpans<3>(map, src, colours, dst, pitch, spans, count, drawn);
      break;
    case 4:
      IndexedSpans<4>(map, src, colours, dst, pitch, spans, count, drawn);
      break;
    default:
      IndexedSpans<0>(map, src, colours, dst, pitch, spans, count, drawn);
      break;
  }
  return true;
}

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
  if (sx1 <= sx0 || sy1 <= sy0 || map.x.taps.empty() || map.y.taps.empty()) return {0, 0, 0, 0};
  int x0 = map.x.first[sx0], x1 = map.x.end[sx1 - 1];
  int y0 = map.y.first[sy0], y1 = map.y.end[sy1 - 1];
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {map.rect.x + x0, map.rect.y + y0, x1 - x0, y1 - y0};
}

PictureRect ScaleRegion(const ScaleMap& map, const uint32_t* src, uint32_t* dst, size_t pitch,
                        int sx0, int sy0, int sx1, int sy1) {
  PictureRect r = AffectedRect(map, sx0, sy0, sx1, sy1);
  if (r.w == 0) return r;
  const int x0 = r.x - map.rect.x, y0 = r.y - map.rect.y, y1 = y0 + r.h;
  const AxisMap::Tap* yt = map.y.taps.data();
  if (r.w <= kNarrow && map.x.repeat > 0) {
    // A few pixels of a picture whose columns repeat each source pixel (a
    // star): straight from the source rows, mixed where a row mixes two.
    switch (map.x.repeat) {
      case 2:
        NarrowRepeated<2>(map, src, dst, pitch, r);
        return r;
      case 4:
        NarrowRepeated<4>(map, src, dst, pitch, r);
        return r;
      default:
        break;
    }
  }
  if (r.w <= kNarrow) {
    // A few pixels (a star): the source rows across the region on the stack,
    // each computed once.
    uint32_t cache[3][kNarrow];
    int cached[3] = {-1, -1, -1};
    auto line = [&](int row) -> const uint32_t* {
      int k = row == cached[0] ? 0 : row == cached[1] ? 1 : row == cached[2] ? 2 : -1;
      if (k >= 0) return cache[k];
      // The oldest goes: rows come in order.
      k = cached[0] <= cached[1] ? (cached[0] <= cached[2] ? 0 : 2)
                                 : (cached[1] <= cached[2] ? 1 : 2);
      ScaleLine(map, src + static_cast<size_t>(row) * map.srcW, x0, r.w, cache[k]);
      cached[k] = row;
      return cache[k];
    };
    for (int y = y0; y < y1; y++) {
      uint32_t* out = dst + static_cast<size_t>(map.rect.y + y) * pitch + r.x;
      const uint32_t* a = line(yt[y].a);
      if (const uint32_t w = yt[y].weight) {
        const uint32_t* b = line(yt[y].b);
        BlendLine(a, b, out, r.w, w);
      } else {
        for (int x = 0; x < r.w; x++) out[x] = a[x];
      }
    }
    return r;
  }
  // One source row across the region's columns; two of them make a blended
  // row. Rows come in order, so two lines are enough.
  thread_local std::vector<uint32_t> lines[3];
  for (std::vector<uint32_t>& line : lines) {
    if (line.size() < static_cast<size_t>(r.w)) line.resize(static_cast<size_t>(r.w));
  }
  int lineRow[2] = {-1, -1};
  auto line = [&](int row) -> const uint32_t* {
    if (lineRow[0] == row) return lines[0].data();
    if (lineRow[1] == row) return lines[1].data();
    int k = lineRow[0] <= lineRow[1] ? 0 : 1;  // the older one goes
    uint32_t* out = lines[k].data();
    ScaleLine(map, src + static_cast<size_t>(row) * map.srcW, x0, r.w, out);
    lineRow[k] = row;
    return out;
  };
  const size_t bytes = static_cast<size_t>(r.w) * 4;
  for (int y = y0; y < y1; y++) {
    uint32_t* out = dst + static_cast<size_t>(map.rect.y + y) * pitch + r.x;
    const uint32_t w = yt[y].weight;
    const uint32_t* a = line(yt[y].a);
    if (!w) {
      std::memcpy(out, a, bytes);
      continue;
    }
    // Mixed in a line of its own, then copied like the others: the screen's
    // memory is written the one fast way.
    const uint32_t* b = line(yt[y].b);
    BlendLine(a, b, lines[2].data(), r.w, w);
    std::memcpy(out, lines[2].data(), bytes);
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
