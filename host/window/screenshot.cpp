/*
 * Renders the current picture a second time, off screen, through the same scale mapping a window
 * of the given size would use, then cuts away the bars and packs the result as RGB. The unscaled
 * picture goes beside it, as palette indices or as RGB, with its pixel aspect. Both files are
 * created as a pair before either is written, and the path comes back only when both writes
 * succeed.
 */
#include "host/window/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "host/record/capture_files.h"
#include "host/record/png_writer.h"
#include "host/render/frame_rgb.h"
#include "platform/host.h"

namespace host {
namespace {

// 32-bit pixels of the picture's layout as RGB bytes.
std::vector<uint8_t> ToRgb(const uint32_t* pixels, size_t count, const PixelLayout& layout) {
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; i++) {
    // The cast keeps the low eight bits: with redShift 16, 0xFF123456 shifts to 0xFF12 and leaves
    // 0x12.
    rgb[i * 3 + 0] = static_cast<uint8_t>(pixels[i] >> layout.redShift);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> layout.greenShift);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i] >> layout.blueShift);
  }
  return rgb;
}

}  // namespace

std::string SaveScreenshot(const std::string& dir, const WindowPicture& picture,
                           render::Scaler scaler, int drawWidth, int drawHeight) {
  if (picture.Empty() || drawWidth <= 0 || drawHeight <= 0) return {};
  const PixelLayout& layout = picture.Layout();
  int w = picture.Width(), h = picture.Height();
  // As shown: the window's picture without its bars.
  render::ScaleMap map = render::MapPicture(scaler, w, h, drawWidth, drawHeight);
  const int shownWidth = map.rect.w, shownHeight = map.rect.h;
  // The buffer spans the whole draw area, bars included, because map.rect is an offset within it;
  // the loop below copies out just that rectangle.
  std::vector<uint32_t> drawn(static_cast<size_t>(drawWidth) * drawHeight);
  render::ScalePicture(map, picture.Pixels(), drawn.data(), static_cast<size_t>(drawWidth),
                       layout.Map(0, 0, 0));
  std::vector<uint32_t> scaled(static_cast<size_t>(shownWidth) * shownHeight);
  for (int y = 0; y < shownHeight; y++) {
    const uint32_t* row =
        drawn.data() + static_cast<size_t>(map.rect.y + y) * drawWidth + map.rect.x;
    std::copy(row, row + shownWidth, scaled.begin() + static_cast<ptrdiff_t>(y) * shownWidth);
  }
  std::vector<uint8_t> shown = ToRgb(scaled.data(), scaled.size(), layout);
  // The picture itself, its pixels as wide against as tall as 4:3 makes them.
  int aspectW = 4 * h, aspectH = 3 * w;
  // 320x200 gives 800:960, divided by 160 is 5:6.
  int common = std::gcd(aspectW, aspectH);
  PngPicture raw{w, h, nullptr, nullptr, aspectW / common, aspectH / common};
  // Declared out here because raw only points into them until the second WritePng.
  std::vector<uint8_t> rawRgb, palette(768);
  if (picture.IsIndexed()) {
    for (int i = 0; i < 768; i++) palette[i] = render::Dac8(picture.Dac()[i]);
    raw.pixels = picture.Frame();
    raw.palette = palette.data();
  } else {
    rawRgb = ToRgb(picture.Pixels(), static_cast<size_t>(w) * h, layout);
    raw.pixels = rawRgb.data();
  }
  std::vector<FILE*> files;
  std::vector<std::string> paths = CreateNumbered(dir, {".png", ".raw.png"}, files);
  if (paths.empty()) {
    pc::OutputFailed((dir + "/quordemo-NNNN.png").c_str(), std::strerror(errno));
    return {};
  }
  bool ok = true;
  // Cleared so that an older error is not reported for this write.
  errno = 0;
  if (!WritePng(files[0], {shownWidth, shownHeight, shown.data(), nullptr, 1, 1})) {
    pc::OutputFailed(paths[0].c_str(), errno ? std::strerror(errno) : "write failed");
    ok = false;
  }
  errno = 0;
  // Tried even after the first failed, so each failure is told.
  if (!WritePng(files[1], raw)) {
    pc::OutputFailed(paths[1].c_str(), errno ? std::strerror(errno) : "write failed");
    ok = false;
  }
  if (!ok) return {};
  return paths[0];
}

}  // namespace host
