// The picture through a GPU: into a texture of its own size (only the rows
// that changed), scaled there. Sharp renders a whole-number prescale into a
// target first, then draws that with linear filtering.
#include <memory>

#include "host/window/window_output.h"

namespace host {
namespace {

class GpuOutput final : public RendererOutput {
 public:
  using RendererOutput::RendererOutput;
  ~GpuOutput() override { DestroyTextures(); }
  void DeviceLost() override { DestroyTextures(); }

 private:
  // ARGB8888, the texture's pixels.
  static constexpr PixelLayout kLayout{16, 8, 0, 0xFF000000u};

  void DestroyTextures() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (target_) SDL_DestroyTexture(target_);
    texture_ = target_ = nullptr;
  }

  // Where the picture goes and the whole-number step sharp takes first:
  // made again only when a size or the scaler changed.
  const render::ScaleMap& MapFor(const WindowPicture& picture, render::Scaler scaler, int w,
                                 int h) {
    if (map_.dstW != w || map_.dstH != h || map_.srcW != picture.Width() ||
        map_.srcH != picture.Height() || map_.scaler != scaler || map_.x.taps.empty()) {
      map_ = render::MapPicture(scaler, picture.Width(), picture.Height(), w, h);
      map_.scaler = scaler;
    }
    return map_;
  }

  bool UpdateTexture(WindowPicture& picture) {
    picture.SetLayout(kLayout);
    const int pw = picture.Width(), ph = picture.Height();
    if (!texture_ || textureW_ != pw || textureH_ != ph) {
      DestroyTextures();
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
      if (!texture_) return false;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      textureW_ = pw;
      textureH_ = ph;
      picture.MarkAllChanged();
    }
    if (picture.AllChanged()) {
      SDL_UpdateTexture(texture_, nullptr, picture.Pixels(), pw * 4);
    } else if (!picture.Changed().empty()) {
      const int y0 = picture.Changed().front().row, y1 = picture.Changed().back().row + 1;
      SDL_Rect rows{0, y0, pw, y1 - y0};
      SDL_UpdateTexture(texture_, &rows, picture.Pixels() + static_cast<size_t>(y0) * pw, pw * 4);
    }
    picture.ClearChanges();
    return true;
  }

  // The GPU's linear filter mixes neighbours over one texel: from a
  // prescale one whole step larger than the picture, that is less than one
  // screen pixel at each edge. Answers the texture to show.
  SDL_Texture* Prescale(const render::ScaleMap& map) {
    auto above = [](int source, int length, int k) { return length % source ? k + 1 : k; };
    const int tw = textureW_ * above(textureW_, map.rect.w, map.prescaleX),
              th = textureH_ * above(textureH_, map.rect.h, map.prescaleY);
    if (!target_ || targetW_ != tw || targetH_ != th) {
      if (target_) SDL_DestroyTexture(target_);
      target_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
      if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
      targetW_ = tw;
      targetH_ = th;
    }
    if (!target_ || SDL_SetRenderTarget(renderer_, target_) != 0) return texture_;
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return target_;
  }

  void Draw(WindowPicture& picture, render::Scaler scaler) override {
    if (!UpdateTexture(picture)) {
      SDL_RenderClear(renderer_);
      return;
    }
    int w, h;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const render::ScaleMap& map = MapFor(picture, scaler, w, h);
    SDL_Rect dst{map.rect.x, map.rect.y, map.rect.w, map.rect.h};
    SDL_Texture* shown = texture_;
    if (map.scaler == render::Scaler::kSharp && SDL_RenderTargetSupported(renderer_)) {
      shown = Prescale(map);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  }

  SDL_Texture* texture_ = nullptr;  // the picture at its own size
  SDL_Texture* target_ = nullptr;   // sharp: the whole-number prescale
  int textureW_ = 0, textureH_ = 0, targetW_ = 0, targetH_ = 0;
  render::ScaleMap map_;
};

}  // namespace

std::unique_ptr<WindowOutput> MakeGpuOutput(SDL_Renderer* renderer) {
  return std::make_unique<GpuOutput>(renderer);
}

}  // namespace host
