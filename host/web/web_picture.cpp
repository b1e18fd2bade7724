#include "host/web/web_picture.h"

#include <cstring>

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
    if (rendered_ == changes_ && width_ == 320) return nullptr;
    width_ = 320;
    height_ = 200;
    rgba_.resize(320 * 200 * 4);
    for (int i = 0; i < 64000; i++) {
      const uint8_t* c = dac_ + frame_[i] * 3;
      for (int k = 0; k < 3; k++) rgba_[i * 4 + k] = static_cast<uint8_t>(c[k] << 2 | c[k] >> 4);
      rgba_[i * 4 + 3] = 255;
    }
    rendered_ = changes_;
    return rgba_.data();
  }
  // TODO text renderer
  int phase = static_cast<int>(ms * pc::kRetraceHz / 1000.0) / 8 % 4;
  if (rendered_ == changes_ && width_ == 720 && phase == phase_) return nullptr;
  width_ = 720;
  height_ = 400;
  rgba_.assign(720 * 400 * 4, 0);
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  phase_ = phase;
  rendered_ = changes_;
  return rgba_.data();
}

}  // namespace host
