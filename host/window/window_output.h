// How the window's picture reaches the screen: one object for each way,
// picked when the window opens. A GPU scales the picture (gpu_output.cpp),
// SDL's software renderer gets it scaled here (software_renderer_output.cpp),
// the X server's own image takes it drawn here (x11_image_output.cpp), or
// SDL's window surface does (surface_output.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/render/scaler.h"
#include "host/window/window_picture.h"

namespace host {

class X11Output;

class WindowOutput {
 public:
  WindowOutput() = default;
  WindowOutput(const WindowOutput&) = delete;
  WindowOutput& operator=(const WindowOutput&) = delete;
  virtual ~WindowOutput() = default;

  // Shows the picture (and takes its changes); everything again when `full`
  // (the window was exposed, resized, or lost what it showed).
  virtual void Show(WindowPicture& picture, render::Scaler scaler, bool full) = 0;
  // The display lost what the output kept on it (a renderer's device reset).
  virtual void DeviceLost() {}
  // For tests: what the window shows as ARGB8888 rows of `width`.
  virtual bool ReadBack(WindowPicture& picture, render::Scaler scaler, std::vector<uint32_t>& argb,
                        int& width, int& height) = 0;
};

// The two outputs through an SDL renderer (which they own): both clear to
// black and draw the whole picture for every present.
class RendererOutput : public WindowOutput {
 public:
  explicit RendererOutput(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RendererOutput() override { SDL_DestroyRenderer(renderer_); }
  void Show(WindowPicture& picture, render::Scaler scaler, bool full) override;
  bool ReadBack(WindowPicture& picture, render::Scaler scaler, std::vector<uint32_t>& argb,
                int& width, int& height) override;

 protected:
  // The picture (never empty) into the renderer's back buffer, cleared black.
  virtual void Draw(WindowPicture& picture, render::Scaler scaler) = 0;
  SDL_Renderer* const renderer_;

 private:
  void Render(WindowPicture& picture, render::Scaler scaler);
};

std::unique_ptr<WindowOutput> MakeGpuOutput(SDL_Renderer* renderer);
std::unique_ptr<WindowOutput> MakeSoftwareRendererOutput(SDL_Renderer* renderer);
// x11 is the window's own and outlives the output.
std::unique_ptr<WindowOutput> MakeX11ImageOutput(SDL_Window* window, X11Output& x11);
std::unique_ptr<WindowOutput> MakeSurfaceOutput(SDL_Window* window);
// The bytes of the largest image the X server's output needs for a window
// of windowW x windowH and full screen on any display (SDL's video up).
size_t X11ImageBytes(render::Scaler scaler, int windowW, int windowH);

// Whether SDL shows its windows through X11.
bool OnX11();

// Which output a window gets. The first opening decides (a GL rasterised on
// the CPU loses to the CPU's own drawing) and later openings take the same
// way without asking again.
class OutputChoice {
 public:
  // Before the window is made: what can be known without it (a renderer
  // asked for by name, the GL probe's answer on X11).
  void Decide();
  // The output for a freshly made window; x11 is its X link (null off X11
  // or without a usable visual). The window may be made again through
  // `remake` (a renderer once made cannot be taken back otherwise). Null
  // when nothing can draw, said on stderr.
  std::unique_ptr<WindowOutput> Open(SDL_Window*& window, X11Output* x11,
                                     const std::function<SDL_Window*()>& remake);

 private:
  enum class Way { kUndecided, kRenderer, kX11, kSurface };
  Way way_ = Way::kUndecided;
};

}  // namespace host
