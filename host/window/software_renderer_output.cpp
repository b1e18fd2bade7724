// The picture through SDL's own software renderer, which filters otherwise
// than a GPU: scaled here into a texture of the window's size.
#include <memory>

#include "host/window/window_drawing.h"
#include "host/window/window_output.h"

namespace host {
namespace {

class SoftwareRendererOutput final : public RendererOutput {
 public:
  using RendererOutput::RendererOutput;
  ~SoftwareRendererOutput() override { DestroyTexture(); }
  void DeviceLost() override { DestroyTexture(); }

 private:
  // ARGB8888, the texture's pixels.
  static constexpr PixelLayout kLayout{16, 8, 0, 0xFF000000u};

  void DestroyTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

  void Draw(WindowPicture& picture, render::Scaler scaler) override {
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!texture_ || textureW_ != w || textureH_ != h) {
      DestroyTexture();
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      textureW_ = w;
      textureH_ = h;
      if (!texture_) return;
    }
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    drawer_.Draw(picture, scaler, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4, w,
                 h, kLayout, kLayout.opaque, true);
    SDL_UnlockTexture(texture_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }

  SDL_Texture* texture_ = nullptr;  // the window's size
  int textureW_ = 0, textureH_ = 0;
  PictureDrawer drawer_;
};

}  // namespace

std::unique_ptr<WindowOutput> MakeSoftwareRendererOutput(SDL_Renderer* renderer) {
  return std::make_unique<SoftwareRendererOutput>(renderer);
}

}  // namespace host
