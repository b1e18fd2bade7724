// The window's start, off the dialog's way: whether there is a display at
// all is asked at once (cheaply), the video system's own start (its
// connection, keyboard tables, input methods: tens of milliseconds) runs on
// a thread of its own while the dialog begins, and the window is made from it
// the first time it is used.
#pragma once

#include <functional>
#include <memory>

#include "host/window/window.h"

namespace host {

// Whether a display answers: an X server at $DISPLAY takes a connection (its
// handshake and authorisation too), or a Wayland compositor's socket at
// $WAYLAND_DISPLAY takes one. A millisecond, not the video system's start.
// Null when none does; else the connection that asked, kept open for as long
// as the answer is held: an X server takes a new connection that comes right
// after one closed tens of milliseconds late, so it is let go only once the
// video system has its own.
std::shared_ptr<void> DisplayAnswers();

// Without a session bus running (none named, none at its usual socket)
// libdbus, asked for one when the video system starts, would fork a
// launcher to start a bus for this display: a daemon that outlives the
// program and carries nothing the window asks for (the screen saver's
// inhibition, an input method). Told there is none, it does not try.
// Before any thread or child starts.
void LaunchNoSessionBus();

// A window whose start runs on a thread: `start` there (answers whether the
// video system is up), `make` on the caller's thread at the window's first
// use, after the thread is done. When `start` answered false, `failed` runs
// instead (once) and the window shows nothing. A window never used gives
// back what `start` took through `stop` (the window made would have).
// `beside`, once the video system is up, prepares what the window needs
// later: on the thread when nothing waits for the window yet, else after
// the window's first picture (it would only delay that).
std::unique_ptr<Window> StartWindowAside(std::function<bool()> start,
                                         std::function<std::unique_ptr<Window>()> make,
                                         std::function<void()> failed, std::function<void()> stop,
                                         std::function<void()> beside);

}  // namespace host
