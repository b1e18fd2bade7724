// A screenshot of the window: two PNGs of one number that never overwrite
// any file. quordemo-NNNN.png is the picture as the window shows it, through
// the window's scaler at the window's size without its black bars (4:3, or
// the integer scaler's whole multiple); quordemo-NNNN.raw.png is the picture itself:
// the 320x200 frame indexed, with its 256 colours, or the 720x400 text page,
// each with the pixel aspect that shows it at 4:3 (5:6, 20:27).
#pragma once

#include <string>

#include "host/render/scaler.h"
#include "host/window/window_picture.h"

namespace host {

// Writes both into `dir`, the shown one as the window of drawWidth x
// drawHeight pixels shows it; answers the shown picture's path, or empty
// after telling why on stderr.
std::string SaveScreenshot(const std::string& dir, const WindowPicture& picture,
                           render::Scaler scaler, int drawWidth, int drawHeight);

}  // namespace host
