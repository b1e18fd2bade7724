// The window that shows mode 13h: the 320x200 frame through the 256 colour
// registers at 4:3, scaled and letter-boxed; its keys enter the BIOS buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host.h"

namespace host {

class Window {
 public:
  virtual ~Window() = default;
  // Opens (mode 13h entered) or closes (mode 03h) the window.
  virtual void SetVisible(bool visible) = 0;
  // Shows a retrace's snapshot; never waits for the display's vsync.
  virtual void Present(const pc::Snapshot& snap) = 0;
  // Handles pending window events: keys go to keyboard::StoreKey, Ctrl-C and
  // Ctrl-Pause to keyboard::SignalBreak, closing to dos::RequestTermination.
  virtual void Pump() = 0;
  // Sleeps until an event arrives or the timeout passes (microseconds).
  virtual void WaitEvents(int64_t timeoutUs) = 0;
};

// The start-up check: answers null when no window can be opened on this
// machine (no display); the caller says so.
std::unique_ptr<Window> CreateWindow(const pc::HostOptions& options);

}  // namespace host
