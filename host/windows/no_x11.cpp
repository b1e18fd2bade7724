// Windows has no X server and no GL probe: the window's X11 link and its
// image output are never made there, and GL is asked of SDL's renderer
// itself. What the window's code names of them is here, answering "none"
// (a change of x11_output.h is made here too).
#include <memory>

#include "host/window/gl_probe.h"
#include "host/window/window_output.h"
#include "host/window/x11_output.h"

namespace host {

struct X11Output::State {};

std::unique_ptr<X11Output> X11Output::Create(SDL_Window*) {
  return nullptr;
}
X11Output::~X11Output() = default;
void X11Output::FreeReservedMemory() {}
void X11Output::Release() {}
bool X11Output::Resize(int, int) {
  return false;
}
void X11Output::Send(const render::PictureRect*, int, int, int) {}
void X11Output::FillBlack(const render::PictureRect*, int) {}
bool X11Output::HasWindowManager() {
  return true;
}
void X11Output::CoverScreen(const SDL_Rect&) {}
void X11Output::Uncover() {}
int X11Output::ConnectionFd() const {
  return -1;
}
bool X11Output::EventsQueued() const {
  return false;
}
bool X11Output::ReadBack(std::vector<uint32_t>&, int&, int&) {
  return false;
}

std::unique_ptr<WindowOutput> MakeX11ImageOutput(SDL_Window*, X11Output&) {
  return nullptr;
}

void StartGlProbe() {}
GlKind GlProbeAnswer(int, std::string*) {
  return GlKind::kUnknown;
}

}  // namespace host
