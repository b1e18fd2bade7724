// What the window's title says after the demo's name: a note flashed for two
// seconds (the file a screenshot or a capture went into), else whether the
// machine is paused and what is being recorded. No display library: the time
// is handed in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace host {

class WindowTitle {
 public:
  static constexpr uint64_t kFlashMs = 2000;

  explicit WindowTitle(std::string name) : name_(std::move(name)) {}

  void SetPaused(bool paused) { paused_ = paused; }
  void SetNote(const std::string& note) { note_ = note; }
  // The note stands alone in the title from `nowMs` for kFlashMs.
  void Flash(const std::string& note, uint64_t nowMs) {
    flash_ = note;
    flashUntil_ = nowMs + kFlashMs;
  }
  // The flashed note goes when its time is up: answers whether it went.
  bool EndFlash(uint64_t nowMs) {
    if (flash_.empty() || nowMs < flashUntil_) return false;
    flash_.clear();
    return true;
  }

  std::string Text() const {
    std::string title = name_;
    if (!flash_.empty()) {
      title += " - " + flash_;
    } else {
      if (paused_) title += " - paused";
      if (!note_.empty()) title += " - " + note_;
    }
    return title;
  }

 private:
  std::string name_;
  bool paused_ = false;  // the machine is
  std::string note_;     // what is being recorded
  std::string flash_;    // the flashed note, while it is shown
  uint64_t flashUntil_ = 0;
};

}  // namespace host
