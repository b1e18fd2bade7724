// The window's icon and class, so that a desktop's task bar shows the
// program's icon and groups the window with its menu entry.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

namespace host {

// One size of the icon: size x size RGB bytes, row by row.
struct WindowIcon {
  int size;
  const uint8_t* rgb;
};
// The title picture's icon at 32 and 64 pixels (made by tools/gen_icon at
// build time, as the installed icons are).
std::span<const WindowIcon> WindowIcons();

// The id of the desktop entry (org.quordemo.quordemo), which the window
// gives as its class (WM_CLASS on X11, the app id on Wayland).
extern const char* const kDesktopId;

// Asks SDL to name the window's class by the desktop entry; before the
// video subsystem starts. A class the environment names already stays.
void NameWindowClass();

// Gives the window its icon: every size on X11 (_NET_WM_ICON), else the
// largest through SDL.
void SetWindowIcon(SDL_Window* window);

}  // namespace host
