#include "host/window/window_output.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>

#include "host/window/gl_probe.h"
#include "host/window/x11_output.h"

namespace host {

void RendererOutput::Render(WindowPicture& picture, render::Scaler scaler) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (picture.Empty()) {
    SDL_RenderClear(renderer_);
    return;
  }
  Draw(picture, scaler);
}

void RendererOutput::Show(WindowPicture& picture, render::Scaler scaler, bool full) {
  // The whole picture is drawn for every present anyway.
  (void)full;
  Render(picture, scaler);
  SDL_RenderPresent(renderer_);
}

bool RendererOutput::ReadBack(WindowPicture& picture, render::Scaler scaler,
                              std::vector<uint32_t>& argb, int& width, int& height) {
  // A presented back buffer is undefined: drawn again and read before the
  // present.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  argb.assign(static_cast<size_t>(width) * height, 0);
  Render(picture, scaler);
  int rc =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4);
  SDL_RenderPresent(renderer_);
  return rc == 0;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0;
}

namespace {

// True when the renderer draws through OpenGL rasterised on the CPU (Mesa's
// llvmpipe, as under Xvfb or in a virtual machine): scaling a full window
// there costs many milliseconds per frame, the window surface far less.
// Only asked off X11, where the GL probe cannot tell beforehand.
bool SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  auto getString =
      reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  auto name = reinterpret_cast<const char*>(getString(GL_RENDERER));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

}  // namespace

// A renderer only where GL is done by a GPU: on X11 a child process asks
// (GL is never loaded here otherwise); elsewhere the renderer is made and
// looked at.
void OutputChoice::Decide() {
  if (way_ != Way::kUndecided) return;
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver && *driver) {
    way_ = Way::kRenderer;
  } else if (OnX11()) {
    // The child has had the whole dialog to answer; one that has not by now
    // is not waited for long (the X server's own images work everywhere).
    way_ = GlProbeAnswer(250) == GlKind::kHardware ? Way::kRenderer : Way::kX11;
  }
}

std::unique_ptr<WindowOutput> OutputChoice::Open(SDL_Window*& window, X11Output* x11,
                                                 const std::function<SDL_Window*()>& remake) {
  if (way_ == Way::kX11 && !x11) way_ = Way::kSurface;
  const bool surfaceFits = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window)) == 4;
  SDL_Renderer* renderer = nullptr;
  if (way_ == Way::kUndecided) {
    // Off X11: the accelerated renderer unless its GL is rasterised on the
    // CPU, then the window surface.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && surfaceFits && SoftwareGl(renderer)) {
      SDL_DestroyRenderer(renderer);
      SDL_DestroyWindow(window);
      renderer = nullptr;
      window = remake();
      if (!window) return nullptr;
    }
    way_ = renderer ? Way::kRenderer : Way::kSurface;
  } else if (way_ == Way::kRenderer) {
    // A present that waited for a 60 Hz vsync would stretch the 70 Hz
    // retrace steps, so the renderer never synchronises.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) way_ = x11 ? Way::kX11 : Way::kSurface;
  }
  if (way_ == Way::kSurface && !surfaceFits && !renderer) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) way_ = Way::kRenderer;
  }
  if (way_ == Way::kRenderer && !renderer) {
    std::fprintf(stderr, "quordemo: cannot draw in the window: %s\n", SDL_GetError());
    return nullptr;
  }
  // Only the X server's image uses the memory made for it beside the dialog.
  if (renderer || way_ != Way::kX11) X11Output::FreeReservedMemory();
  if (renderer) {
    // SDL's own renderer on the CPU filters otherwise than a GPU.
    SDL_RendererInfo info;
    bool software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return software ? MakeSoftwareRendererOutput(renderer) : MakeGpuOutput(renderer);
  }
  if (way_ == Way::kX11) return MakeX11ImageOutput(window, *x11);
  return MakeSurfaceOutput(window);
}

}  // namespace host
