/*
 * Has the drawer put the picture into memory that the display side shows, then passes on the
 * rectangles it drew. Both ways draw everything again when the target's size has changed, since
 * the pixels of the old size no longer fit.
 */
#include "host/window/window_software.h"

namespace host {

void SoftwareShow::OnX11(X11Output& x11, int w, int h, WindowPicture& picture,
                         render::Scaler scaler, bool full) {
  if (x11.Width() != w || x11.Height() != h) {
    if (!x11.Resize(w, h)) return;
    full = true;
  }
  const PixelLayout layout = x11.Layout();
  drawer_.Draw(picture, scaler, x11.Pixels(), x11.Pitch(), w, h, layout, layout.opaque, full);
  // Xvfb spends more on one request clipped to a list of rectangles than on
  // a request for each.
  const std::vector<render::PictureRect>& rects = drawer_.Drawn();
  x11.Send(rects.data(), static_cast<int>(rects.size()));
}

void SoftwareShow::OnSurface(SDL_Window* window, WindowPicture& picture, render::Scaler scaler,
                             bool full) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->BytesPerPixel != 4) return;
  full = full || s->w != surfaceW_ || s->h != surfaceH_;
  surfaceW_ = s->w;
  surfaceH_ = s->h;
  const SDL_PixelFormat* f = s->format;
  // The channels go where this surface has them, and Amask sets the alpha bits in every pixel.
  const PixelLayout layout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  // SDL gives the pitch in bytes, the drawer takes it in pixels: 2560 bytes are 640.
  drawer_.Draw(picture, scaler, static_cast<uint32_t*>(s->pixels),
               static_cast<size_t>(s->pitch) / 4, s->w, s->h, layout, SDL_MapRGB(f, 0, 0, 0), full);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (drawer_.DrewAll()) {
    SDL_UpdateWindowSurface(window);
    return;
  }
  sdlRects_.clear();
  for (const render::PictureRect& r : drawer_.Drawn()) sdlRects_.push_back({r.x, r.y, r.w, r.h});
  // With nothing drawn there is nothing to update, and SDL is not called.
  if (!sdlRects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window, sdlRects_.data(), static_cast<int>(sdlRects_.size()));
  }
}

}  // namespace host
