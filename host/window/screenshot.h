// A screenshot of the window: two PNGs of one number that never overwrite
// any file. quordemo-NNNN.png is the picture as the window shows it, at 4:3
// through the window's scaler; quordemo-NNNN.raw.png is the picture itself:
// the 320x200 frame indexed, with its 256 colours, or the 720x400 text page,
// each with the pixel aspect that shows it at 4:3 (5:6, 20:27).
#pragma once

#include <string>

#include "host/render/scaler.h"
#include "host/window/window_picture.h"

namespace host {

// Writes both into `dir`; answers the shown picture's file name (without
// the directory), or empty after telling why on stderr.
std::string SaveScreenshot(const std::string& dir, const WindowPicture& picture,
                           render::Scaler scaler, int shownWidth, int shownHeight);

}  // namespace host
