// The window's full screen (Alt+Enter, F11, --fullscreen) and its size out of
// full screen as the person left it, which the settings file keeps.
#pragma once

#include <SDL.h>

namespace host {

class X11Output;

class FullScreen {
 public:
  explicit FullScreen(bool on) : on_(on) {}
  bool On() const { return on_; }

  // A window just made, and its X link (null off X11): full screen is
  // applied when it is asked for, the cursor hidden there.
  void Opened(SDL_Window* window, X11Output* x11);
  // The window goes: nothing more is asked of it.
  void Closed() { window_ = nullptr, x11_ = nullptr; }
  // Into full screen or out of it (the next opening too while there is no
  // window).
  void Toggle();

  // The size out of full screen, as the person left it: taken now.
  void KeepPlacement();
  // That size and whether the window was full screen; false while it has
  // never opened.
  bool Placement(int& width, int& height, bool& fullscreen) const;

 private:
  void Apply();

  SDL_Window* window_ = nullptr;
  X11Output* x11_ = nullptr;
  bool manual_ = false;  // X11 without a window manager
  bool on_;
  int placedW_ = 0, placedH_ = 0;  // the last size out of full screen
};

}  // namespace host
