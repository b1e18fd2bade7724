// The show's window as a test on the X server sees it: found by its title, read back pixel by
// pixel, and typed into through XTest as a keyboard would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Xlib last: its macros (None, Bool, Status) clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

inline constexpr const char* kShowTitle = "Quorlax Promo - Vantor `96";

// The show's window under w, found by its title (0 when there is none).
inline Window FindShowWindow(Display* x, Window w) {
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    bool match = std::string(name) == kShowTitle;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(x, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = FindShowWindow(x, children[i]);
    if (children) XFree(children);
  }
  return found;
}

// A window may go while the test looks at it (the show closes it): an X error is no reason to
// end the test.
inline int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// The window's pixels as 0xRRGGBB, row by row; false when it cannot be read (gone, unmapped).
inline bool ReadWindowPixels(Display* x, Window w, std::vector<uint32_t>& rgb, int& width,
                             int& height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(x, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  width = a.width;
  height = a.height;
  rgb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; y++) {
    uint32_t* row = rgb.data() + static_cast<size_t>(y) * width;
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
      const auto* line = reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x0 = 0; x0 < width; x0++) row[x0] = line[x0] & 0xFFFFFF;
    } else {
      for (int x0 = 0; x0 < width; x0++)
        row[x0] = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return true;
}

// A key pressed and released on the keyboard the server owns: it goes to the focused window.
inline bool TypeKey(Display* x, KeySym sym) {
  KeyCode code = XKeysymToKeycode(x, sym);
  if (code == 0) return false;
  XTestFakeKeyEvent(x, code, 1, 0);
  XTestFakeKeyEvent(x, code, 0, 0);
  XFlush(x);
  return true;
}

// Asks window `w` to close, as a window manager does when its close button is pressed.
inline void AskToClose(Display* x, Window w) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", 0);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", 0));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, w, 0, NoEventMask, &close);
  XFlush(x);
}
