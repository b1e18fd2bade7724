// The window's picture sent straight to the X server: an image in shared
// memory where the server offers it (else in the requests), rectangles put
// without waiting for the server, and full screen done by hand where no
// window manager would do it. Nothing here waits for a reply per picture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/scaler.h"
#include "host/window/window_picture.h"

namespace host {

class X11Output {
 public:
  // Null when the window is not on X11 or its visual is no 32-bit true colour.
  static std::unique_ptr<X11Output> Create(SDL_Window* window);
  ~X11Output();

  // Shared memory for an image of `bytes`, made and every page of it
  // touched now, by us and by the X server, beside the dialog: made at the
  // mode switch or at a full-screen toggle, a 4K image costs tens of
  // milliseconds of page faults on each side and a round trip on the
  // retrace thread. Once, before any window is made; made on a thread of
  // its own, which the window's first picture never waits for. The first
  // X11Output made takes it (see TakeReservedMemory).
  static void ReserveMemory(size_t bytes);
  // The output that draws into the X server's image attaches that memory
  // now (or, not made yet, when an image first outgrows memory of its
  // own), so that no image size to come that fits in it costs a round
  // trip; any other way of drawing gives it back.
  void TakeReservedMemory();
  static void FreeReservedMemory();

  // The drawable's pixels at width x height (made again when the size
  // changed; in the same shared memory while it is large enough).
  bool Resize(int width, int height);
  uint32_t* Pixels() const { return pixels_; }
  size_t Pitch() const { return pitch_; }  // in pixels
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelLayout Layout() const { return layout_; }
  bool Shared() const { return shm_; }

  // Puts the rectangles of the image into the window, the image's corner at
  // the window's (originX, originY), and flushes (also with none to put).
  void Send(const render::PictureRect* rects, int count, int originX = 0, int originY = 0);
  // Fills rectangles of the window with black, by the server (bars that
  // need no image of their own); sent with the next Send.
  void FillBlack(const render::PictureRect* rects, int count);

  // A window manager answers the full-screen request; without one the window
  // is moved over the whole screen here.
  bool HasWindowManager();
  void CoverScreen(const SDL_Rect& bounds);
  void Uncover();

  // The connection to the X server, and whether events of it were read and
  // wait in Xlib's queue.
  int ConnectionFd() const;
  bool EventsQueued() const;

  // For tests: the window's contents as the X server has them, ARGB8888.
  bool ReadBack(std::vector<uint32_t>& argb, int& width, int& height);

 private:
  X11Output() = default;
  void Release();
  void DropImage();
  void DropSegment();
  bool Attach(int shmid, void* at, size_t bytes);

  struct State;
  std::unique_ptr<State> x_;
  uint32_t* pixels_ = nullptr;
  size_t pitch_ = 0;
  int width_ = 0, height_ = 0;
  PixelLayout layout_;
  bool shm_ = false;
  bool reservationDue_ = false;  // the reserved memory, taken once it is made
  bool covering_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
};

}  // namespace host
