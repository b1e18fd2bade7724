// The picture drawn on the CPU into the X server's image (in shared memory
// where the server offers it), of which only the changed rectangles are sent.
#include <memory>

#include "host/window/window_drawing.h"
#include "host/window/window_output.h"
#include "host/window/x11_output.h"

namespace host {
namespace {

class X11ImageOutput final : public WindowOutput {
 public:
  X11ImageOutput(SDL_Window* window, X11Output& x11) : window_(window), x11_(x11) {}

  void Show(WindowPicture& picture, render::Scaler scaler, bool full) override {
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    if (x11_.Width() != w || x11_.Height() != h) {
      if (!x11_.Resize(w, h)) return;
      full = true;
    }
    const PixelLayout layout = x11_.Layout();
    drawer_.Draw(picture, scaler, x11_.Pixels(), x11_.Pitch(), w, h, layout, layout.opaque, full);
    // Xvfb spends more on one request clipped to a list of rectangles than
    // on a request for each.
    const std::vector<render::PictureRect>& rects = drawer_.Drawn();
    x11_.Send(rects.data(), static_cast<int>(rects.size()));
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
};

}  // namespace

std::unique_ptr<WindowOutput> MakeX11ImageOutput(SDL_Window* window, X11Output& x11) {
  return std::make_unique<X11ImageOutput>(window, x11);
}

}  // namespace host
