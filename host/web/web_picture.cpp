#include "host/web/web_picture.h"

#include <cstring>

#include "host/render/frame_rgb.h"
#include "host/render/text_render.h"

namespace host {

WebPicture::WebPicture() : mode_(pc::kTextMode) {}

void WebPicture::ModeSet(int mode) {
  mode_ = mode;
  changes_++;
}

void WebPicture::Retrace(const pc::Snapshot& snap) {
  mode_ = snap.mode;
  if (snap.mode == pc::kGraphicsMode) {
    std::memcpy(frame_, snap.frame, sizeof frame_);
  } else {
    std::memcpy(text_, snap.text, sizeof text_);
  }
  std::memcpy(dac_, snap.dac, sizeof dac_);
  changes_++;
}

void WebPicture::TextChanged(const pc::TextView& view) {
  std::memcpy(text_, view.cells, sizeof text_);
  std::memcpy(dac_, view.dac, sizeof dac_);
  cursorRow_ = view.cursorRow;
  cursorCol_ = view.cursorCol;
  changes_++;
}

const uint8_t* WebPicture::Render(double ms) {
  if (mode_ == pc::kGraphicsMode) {
    if (rendered_ == changes_ && width_ == render::kFrameWidth) return nullptr;
    width_ = render::kFrameWidth;
    height_ = render::kFrameHeight;
    rgba_.resize(render::kFramePixels * 4);
    render::FrameToRgba(frame_, dac_, rgba_.data());
    rendered_ = changes_;
    return rgba_.data();
  }
  // The VGA blinks by its own retrace count, which runs on whether or not
  // the program waits for retraces: here the page's clock counts them.
  auto retrace = static_cast<uint32_t>(ms * pc::kRetraceHz / 1000.0);
  // The frame was shown over the text picture.
  if (width_ != render::kTextWidth) textPicture_.Forget();
  width_ = render::kTextWidth;
  height_ = render::kTextHeight;
  if (!textPicture_.Take({text_, dac_, retrace, {cursorCol_, cursorRow_, true}})) return nullptr;
  return textPicture_.Rgba();
}

}  // namespace host
