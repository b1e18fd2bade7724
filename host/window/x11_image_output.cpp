// The picture drawn on the CPU into the X server's image (in shared memory
// where the server offers it), of which only the changed rectangles are sent.
#include <algorithm>
#include <memory>

#include "host/window/window_drawing.h"
#include "host/window/window_output.h"
#include "host/window/x11_output.h"

namespace host {
namespace {

// The image holds the picture only where the black bars around it are the
// same at any size (not the whole multiples of integer): full screen on a
// wide screen they are a quarter of it, which the server fills without an
// image. An empty picture (the black of a new mode 13h) takes the same
// rectangle, so that its first frame needs no other image.
render::PictureRect ImageArea(render::Scaler scaler, int w, int h) {
  if (scaler == render::Scaler::kInteger) return {0, 0, w, h};
  return render::FitPicture(w, h);
}

class X11ImageOutput final : public WindowOutput {
 public:
  X11ImageOutput(SDL_Window* window, X11Output& x11) : window_(window), x11_(x11) {
    x11_.TakeReservedMemory();
  }

  void Show(WindowPicture& picture, render::Scaler scaler, bool full) override {
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    const render::PictureRect area = ImageArea(scaler, w, h);
    if (x11_.Width() != area.w || x11_.Height() != area.h || area.x != shown_.x ||
        area.y != shown_.y || w != windowW_ || h != windowH_) {
      if (!x11_.Resize(area.w, area.h)) return;
      full = true;
    }
    shown_ = area;
    windowW_ = w;
    windowH_ = h;
    if (picture.Empty()) {
      // A new mode 13h's black is the server's to fill: no image drawn or
      // sent. At 4K the server's first drawing over the window costs it
      // milliseconds of its own, which the next round trip waits for. The
      // first picture is drawn whole (its map is made anew).
      const render::PictureRect all{0, 0, w, h};
      x11_.FillBlack(&all, 1);
      x11_.Send(nullptr, 0);
      drawer_.Forget();
      picture.ClearChanges();
      return;
    }
    const PixelLayout layout = x11_.Layout();
    drawer_.Draw(picture, scaler, x11_.Pixels(), x11_.Pitch(), area.w, area.h, layout,
                 layout.opaque, full);
    if (drawer_.DrewAll() && (area.w != w || area.h != h)) {
      const render::PictureRect bars[] = {{0, 0, w, area.y},
                                          {0, area.y + area.h, w, h - area.y - area.h},
                                          {0, area.y, area.x, area.h},
                                          {area.x + area.w, area.y, w - area.x - area.w, area.h}};
      x11_.FillBlack(bars, 4);
    }
    // Xvfb spends more on one request clipped to a list of rectangles than
    // on a request for each.
    const std::vector<render::PictureRect>& rects = drawer_.Drawn();
    x11_.Send(rects.data(), static_cast<int>(rects.size()), area.x, area.y);
  }

  // What the X server has in the window.
  bool ReadBack(WindowPicture& picture, render::Scaler scaler, std::vector<uint32_t>& argb,
                int& width, int& height) override {
    (void)picture, (void)scaler;
    return x11_.ReadBack(argb, width, height);
  }

 private:
  SDL_Window* const window_;
  X11Output& x11_;
  PictureDrawer drawer_;
  render::PictureRect shown_{};  // where the image is in the window
  int windowW_ = 0, windowH_ = 0;
};

}  // namespace

size_t X11ImageBytes(render::Scaler scaler, int windowW, int windowH) {
  render::PictureRect largest = ImageArea(scaler, windowW, windowH);
  size_t bytes = static_cast<size_t>(largest.w) * largest.h * 4;
  // Full screen on any of the displays.
  for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    render::PictureRect area = ImageArea(scaler, bounds.w, bounds.h);
    bytes = std::max(bytes, static_cast<size_t>(area.w) * area.h * 4);
  }
  return bytes;
}

std::unique_ptr<WindowOutput> MakeX11ImageOutput(SDL_Window* window, X11Output& x11) {
  return std::make_unique<X11ImageOutput>(window, x11);
}

}  // namespace host
