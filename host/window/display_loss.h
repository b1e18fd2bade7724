// The X server gone in the middle of a run (killed, its machine down). Xlib
// tells it once, through its fatal I/O error handler, and then ends the
// process from inside whatever call met the loss; the exit handlers would
// then close the window over the dead connection again. Here the loss is
// noted instead, the program is asked to end at its next wait (its
// recordings finished, exit code 1), and Xlib returns to its caller: it does
// no more I/O on that connection after telling.
#pragma once

#include <SDL.h>

namespace host {

// Watches the connection SDL shows this window through (none off X11).
void WatchDisplayOf(SDL_Window* window);
// Watches a connection of our own (an Xlib Display*).
void WatchDisplay(void* display);
// Whether a watched connection was lost: nothing more is sent to its server.
bool DisplayLost();

}  // namespace host
