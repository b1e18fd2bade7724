#include "host/window/window_icon.h"

#include <SDL_syswm.h>
#ifndef _WIN32
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdlib>
#include <vector>

namespace host {

const char* const kDesktopId = QUOR_DESKTOP_ID;

void NameWindowClass() {
#ifndef _WIN32
  // SDL reads these when its video starts: the X11 class (both of WM_CLASS's
  // names) and the Wayland app id.
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
#endif
}

void SetWindowIcon(SDL_Window* window) {
  std::span<const WindowIcon> icons = WindowIcons();
  if (!window || icons.empty()) return;
#ifndef _WIN32
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    // _NET_WM_ICON: width, height and ARGB pixels of each size in turn, as
    // 32-bit CARDINALs, which Xlib takes in longs.
    std::vector<long> data;
    for (const WindowIcon& icon : icons) {
      data.push_back(icon.size);
      data.push_back(icon.size);
      for (int i = 0; i < icon.size * icon.size; i++) {
        const uint8_t* p = icon.rgb + i * 3;
        data.push_back(static_cast<long>(0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]));
      }
    }
    Display* display = info.info.x11.display;
    Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(display);
    return;
  }
#endif
  const WindowIcon& largest = icons.back();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(largest.rgb), largest.size,
                                         largest.size, 24, largest.size * 3, SDL_PIXELFORMAT_RGB24);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace host
