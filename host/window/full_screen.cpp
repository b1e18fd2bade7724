#include "host/window/full_screen.h"

#include "host/window/x11_output.h"

namespace host {

void FullScreen::Opened(SDL_Window* window, X11Output* x11) {
  window_ = window;
  x11_ = x11;
  manual_ = x11_ && !x11_->HasWindowManager();
  KeepPlacement();
  if (on_) Apply();
  SDL_ShowCursor(on_ ? SDL_DISABLE : SDL_ENABLE);
}

void FullScreen::Toggle() {
  KeepPlacement();
  on_ = !on_;
  if (!window_) return;
  Apply();
  SDL_ShowCursor(on_ ? SDL_DISABLE : SDL_ENABLE);
}

void FullScreen::KeepPlacement() {
  if (window_ && !on_) SDL_GetWindowSize(window_, &placedW_, &placedH_);
}

bool FullScreen::Placement(int& width, int& height, bool& fullscreen) const {
  if (placedW_ <= 0) return false;
  width = placedW_;
  height = placedH_;
  fullscreen = on_;
  return true;
}

// Full screen is the desktop's size. A window manager is asked for it;
// without one (a bare X server) the window itself is moved over the whole
// screen and back, which also spares waiting for an answer nobody sends.
void FullScreen::Apply() {
  if (!manual_) {
    SDL_SetWindowFullscreen(window_, on_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (!on_) {
    x11_->Uncover();
    return;
  }
  SDL_Rect bounds;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) x11_->CoverScreen(bounds);
}

}  // namespace host
