#include "host/window/display_loss.h"

#include <signal.h>

#include "platform/host.h"

#ifndef _WIN32
#include <SDL_syswm.h>

// Xlib's headers last: their macros clash with everything.
#include <X11/Xlib.h>
#endif

namespace host {
namespace {

volatile sig_atomic_t Lost = 0;

#ifndef _WIN32
int OnIoError(Display*) {
  if (!Lost) {
    Lost = 1;
    pc::Input({pc::InputEvent::kDisplayLost});
  }
  return 0;
}

// Called after the handler above: returning (instead of Xlib's exit()) leaves
// the connection marked dead, and every later call on it returns at once.
void OnIoExit(Display*, void*) {}
#endif

}  // namespace

void WatchDisplay(void* display) {
#ifndef _WIN32
  if (!display) return;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(static_cast<Display*>(display), OnIoExit, nullptr);
#else
  (void)display;
#endif
}

void WatchDisplayOf(SDL_Window* window) {
#ifndef _WIN32
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    WatchDisplay(info.info.x11.display);
  }
#else
  (void)window;
#endif
}

bool DisplayLost() {
  return Lost != 0;
}

}  // namespace host
