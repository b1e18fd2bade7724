// The window's picture drawn on the CPU and shown without a GPU: into the X
// server's image, of which only the changed rectangles are sent, or into
// SDL's window surface.
#pragma once

#include <SDL.h>

#include <vector>

#include "host/render/scaler.h"
#include "host/window/window_drawing.h"
#include "host/window/window_picture.h"
#include "host/window/x11_output.h"

namespace host {

class SoftwareShow {
 public:
  // The window's drawable is w x h; everything is drawn again when `full`.
  void OnX11(X11Output& x11, int w, int h, WindowPicture& picture, render::Scaler scaler,
             bool full);
  void OnSurface(SDL_Window* window, WindowPicture& picture, render::Scaler scaler, bool full);
  PictureDrawer& Drawer() { return drawer_; }

 private:
  PictureDrawer drawer_;
  std::vector<SDL_Rect> sdlRects_;
  int surfaceW_ = 0, surfaceH_ = 0;
};

}  // namespace host
