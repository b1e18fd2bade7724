// SDL's video start asks the X server for some forty atoms one at a time,
// each a round trip that waits for the server: 80 µs apiece on a busy
// machine, 3 ms of the start in all. Xlib keeps the atoms of each connection
// it has heard; this program's own XInternAtom, which SDL's calls and Xlib's
// reach before Xlib's, asks for all of those SDL will want in one round trip
// the first time one of them is asked for on a connection, and hands every
// call on to Xlib, which then finds them without asking. Only names SDL
// interns anyway (it would make them if missing) are asked for.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>

// Xlib last: its macros clash with everything.
#include <X11/Xlib.h>

namespace {

// What SDL 2's X11 video start and its first window intern, in its order.
constexpr const char* kSdlAtoms[] = {
    // The window manager's protocols and the window's states.
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_NAME", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FOCUSED", "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_WM_ICON",
    "_NET_WM_PING", "_NET_WM_WINDOW_OPACITY", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS", "_SDL_WAKEUP", "UTF8_STRING", "PRIMARY",
    // Drag and drop.
    "XdndEnter", "XdndPosition", "XdndStatus", "XdndTypeList", "XdndActionCopy", "XdndDrop",
    "XdndFinished", "XdndSelection",
    // The keyboard, the window manager's presence, the displays.
    "XKLAVIER_STATE", "_NET_SUPPORTING_WM_CHECK", "EDID",
    // The window's making.
    "WM_LOCALE_NAME", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_BYPASS_COMPOSITOR", "XdndAware"};

using InternAtom = Atom (*)(Display*, const char*, Bool);

// The connections already asked, the latest few: one forgotten is asked
// again, once more.
std::mutex Lock;
std::array<Display*, 8> Asked{};
size_t Next = 0;

bool SdlAsks(const char* name) {
  return std::any_of(std::begin(kSdlAtoms), std::end(kSdlAtoms),
                     [name](const char* a) { return std::strcmp(a, name) == 0; });
}

void AskAllOnce(Display* display) {
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (std::find(Asked.begin(), Asked.end(), display) != Asked.end()) return;
    Asked[Next++ % Asked.size()] = display;
  }
  constexpr int kCount = static_cast<int>(std::size(kSdlAtoms));
  char* names[kCount];
  for (int i = 0; i < kCount; i++) names[i] = const_cast<char*>(kSdlAtoms[i]);
  Atom atoms[kCount];
  XInternAtoms(display, names, kCount, False, atoms);
}

}  // namespace

extern "C" Atom XInternAtom(Display* display, const char* name, Bool onlyIfExists) {
  static const auto xlib = reinterpret_cast<InternAtom>(dlsym(RTLD_NEXT, "XInternAtom"));
  if (!xlib) return None;
  if (display && name && SdlAsks(name)) AskAllOnce(display);
  return xlib(display, name, onlyIfExists);
}
