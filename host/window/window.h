// The window that shows mode 13h: the 320x200 frame through the 256 colour
// registers at 4:3, scaled and letter-boxed; its keys enter the BIOS buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/render/scaler.h"
#include "platform/host.h"

namespace host {

// Every call is handed on by the window that starts aside
// (host/window/window_start.cpp): a new one goes there too.
class Window {
 public:
  virtual ~Window() = default;
  // Opens (mode 13h entered) or closes (mode 03h) the window.
  virtual void SetVisible(bool visible) = 0;
  // Shows a retrace's snapshot; never waits for the display's vsync.
  virtual void Present(const pc::Snapshot& snap) = 0;
  // Shows a picture of any size given as 8-bit RGBA (the text page at
  // 720x400), at 4:3 through the same scaler.
  virtual void PresentRgba(const uint8_t* rgba, int width, int height) = 0;
  // The pictures to come are RGBA of width x height (the text page in the
  // window, from the start): their memory is made ready before the first.
  virtual void ExpectRgba(int width, int height) { (void)width, (void)height; }
  // The keystrokes (a break among them) the window has handed to the machine
  // so far: what ends a wait for any key once the program has ended.
  virtual uint32_t Keystrokes() const = 0;
  // Handles pending window events: keys, Ctrl-C and Ctrl-Pause (as a
  // break) and closing (as a termination request) go to pc::Input.
  virtual void Pump() = 0;
  // Sleeps until an event arrives or the timeout passes (microseconds).
  virtual void WaitEvents(int64_t timeoutUs) = 0;
  // The descriptor to sleep on for the window's events (Pump once it is
  // readable), after handling the events already read; -1 when there is none
  // to give (then WaitEvents).
  virtual int WaitFd() { return -1; }

  // The host's captures of what the window shows: Ctrl+F6 starts and stops
  // a WAV of the sound card, Ctrl+F7 a video with sound. Neither key reaches
  // the program.
  enum class Capture { kSound, kVideo };
  virtual void OnCapture(const std::function<void(Capture)>& handler) { (void)handler; }
  // What is being recorded, for the title ("" when nothing is).
  virtual void SetRecordingNote(const std::string& note) { (void)note; }
  // A note in the title for two seconds (the file a capture went into).
  virtual void FlashTitle(const std::string& note) { (void)note; }

  // The host's own keys: Pause (or Alt+Pause) pauses and resumes the machine,
  // Ctrl+Plus or Ctrl+Up and Ctrl+Minus or Ctrl+Down change the speakers'
  // level. None of them reaches the program.
  enum class HostKey { kPause, kVolumeUp, kVolumeDown };
  virtual void OnHostKey(const std::function<void(HostKey)>& handler) { (void)handler; }
  // The title says "paused" while the machine is.
  virtual void SetPaused(bool paused) { (void)paused; }

  // Where the window last was, for the settings file: its size out of full
  // screen, and whether it was full screen. False while it has never opened.
  virtual bool Placement(int& width, int& height, bool& fullscreen) const {
    (void)width, (void)height, (void)fullscreen;
    return false;
  }

  // For tests: the SDL id of the open window (0 while closed), and the
  // picture it shows, drawn again and read back as ARGB8888 rows of `width`.
  virtual uint32_t WindowIdForTest() const { return 0; }
  virtual bool ReadPixelsForTest(std::vector<uint32_t>& argb, int& width, int& height) {
    (void)argb, (void)width, (void)height;
    return false;
  }
};

// Where the 320x200 picture goes in a drawable of width x height: the largest
// 4:3 rectangle that fits, centred, the rest black bars.
using render::FitPicture;
using render::PictureRect;

// The window's first size on a desktop whose usable area (without panels) is
// usableW x usableH: 1280x960, or the largest 4:3 size that fits with a title
// bar, at least 320x240.
void DefaultWindowSize(int usableW, int usableH, int& width, int& height);

// The title of the window.
inline constexpr const char* kWindowTitle = "Quorlax Promo - Vantor `96";

// How the window is shown: full screen or a window of width x height (0: a
// size that fits the desktop), and how the picture is scaled.
struct WindowSettings {
  bool fullscreen = false;
  int width = 0, height = 0;
  render::Scaler scaler = render::Scaler::kSharp;
  std::string picturesDir;  // where screenshots go (empty: the XDG pictures directory's)
};
WindowSettings WindowSettingsFrom(const host::HostOptions& options);

// The start-up check: answers null when no window can be opened on this
// machine (no display); the caller says so.
std::unique_ptr<Window> CreateWindow(const WindowSettings& settings);
inline std::unique_ptr<Window> CreateWindow(const HostOptions& options) {
  return CreateWindow(WindowSettingsFrom(options));
}

}  // namespace host
