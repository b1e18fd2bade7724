// Whether OpenGL on an X display is worth using for the window: asked in a
// child process, so that this process never loads a GL library that would
// only rasterise on the CPU (and keep its threads and tens of megabytes for
// the whole show).
#pragma once

#include <string>

// Xlib's connection, by the name its header gives it.
struct _XDisplay;

namespace host {

enum class GlKind { kUnknown, kNone, kSoftware, kHardware };

// Asks the X server at this connection (the one that answered whether there
// is a display) whether it offers direct rendering at all; where it does not,
// StartGlProbe answers at once, without a child. One round trip.
void AskDirectRendering(_XDisplay* x);

// Starts the question (a fork that opens its own connection to $DISPLAY).
// Call before any thread starts; answers at once when it cannot ask.
void StartGlProbe();
// The answer, waiting at most timeoutMs for it; the renderer's name in
// `renderer` when there is one. kUnknown when the child did not answer.
GlKind GlProbeAnswer(int timeoutMs, std::string* renderer = nullptr);

}  // namespace host
