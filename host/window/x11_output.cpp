#include "host/window/x11_output.h"

#include <SDL_syswm.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/window/display_loss.h"
#include "host/window/pages_beside.h"

// Xlib's headers last: their macros clash with everything.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host {

struct X11Output::State {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};  // attached while segmentBytes > 0
  size_t segmentBytes = 0;
  bool canShare = false;
};

namespace {

// Setting Xlib's error handler is the process's, not a thread's: an attach
// here and the reservation's on its own thread take turns.
std::mutex AttachTurn;
bool AttachFailed = false;
int OnAttachError(Display*, XErrorEvent*) {
  AttachFailed = true;
  return 0;
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    shift++;
  }
  return (mask == 0xFF) ? shift : -1;
}

// The memory reserved beside the dialog, until the first X11Output takes it.
struct Reserved {
  int shmid = -1;
  void* at = nullptr;
  size_t bytes = 0;
  // The connection that had the server map the memory, open until the
  // window's own connection has attached it too: the server keeps one
  // mapping of a segment for all its clients.
  Display* warm = nullptr;
} Reservation;

// The reservation is made on a thread of its own (the window's first
// picture never waits for it); these are under ReservationLock.
std::mutex ReservationLock;
std::condition_variable ReservationMade;
bool Reserving = false;  // the thread is at it
bool Unwanted = false;   // given back before it was made
bool Refused = false;    // given back: the window draws otherwise

// The server touches the memory's pages in its own mapping now, writing the
// screen into them, rather than at the first picture put (20 ms at 4K). On
// a connection of its own, left open.
Display* WarmOnServer(int shmid, void* at, size_t bytes) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  WatchDisplay(d);
  const int screen = DefaultScreen(d);
  const int depth = DefaultDepth(d, screen);
  const int rootW = DisplayWidth(d, screen), rootH = DisplayHeight(d, screen);
  const auto rows = static_cast<int>(std::min<size_t>(bytes / 4 / rootW, rootH));
  if (!XShmQueryExtension(d) || (depth != 24 && depth != 32) || rows <= 0) {
    XCloseDisplay(d);
    return nullptr;
  }
  XShmSegmentInfo segment{};
  segment.shmid = shmid;
  segment.shmaddr = static_cast<char*>(at);
  segment.readOnly = False;
  XImage* image =
      XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(depth), ZPixmap, nullptr,
                      &segment, static_cast<unsigned>(rootW), static_cast<unsigned>(rows));
  bool warmed = false;
  if (image && image->bits_per_pixel == 32) {
    image->data = segment.shmaddr;
    XSync(d, False);
    std::lock_guard<std::mutex> turn(AttachTurn);
    AttachFailed = false;
    auto previous = XSetErrorHandler(OnAttachError);
    XShmAttach(d, &segment);
    XSync(d, False);
    warmed = !AttachFailed && XShmGetImage(d, RootWindow(d, screen), image, 0, 0, AllPlanes);
    XSetErrorHandler(previous);
  }
  if (image) {
    image->data = nullptr;
    XDestroyImage(image);
  }
  if (!warmed) {
    XCloseDisplay(d);
    return nullptr;
  }
  return d;
}

// The program's own thread, on which the window talks to the X server.
const pthread_t ProgramThread = pthread_self();

Reserved MakeReservation(size_t bytes, bool warm) {
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return {};
  void* at = shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return {};
  }
  PagesNow(at, bytes);
  Display* warmed = warm ? WarmOnServer(id, at, bytes) : nullptr;
  // Marked for removal once the server has it: a segment nobody attached
  // would outlive the program. Linux lets the window's connection attach it
  // all the same until the last detach.
  shmctl(id, IPC_RMID, nullptr);
  return {id, at, bytes, warmed};
}

// Once the window's connection has attached the memory (or it is given
// back), the warming connection goes.
void EndWarming(Reserved& kept) {
  if (kept.warm && !DisplayLost()) XCloseDisplay(kept.warm);
  kept.warm = nullptr;
}

// Waits for a reservation being made: the program does not end with a
// segment not yet marked for removal, which would outlive it.
void AwaitReservation() {
  std::unique_lock<std::mutex> lock(ReservationLock);
  ReservationMade.wait(lock, [] { return !Reserving; });
}

}  // namespace

void X11Output::ReserveMemory(size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(ReservationLock);
    if (bytes == 0 || Reservation.at || Reserving || Refused) return;
    Reserving = true;
  }
  static const bool awaited = std::atexit(AwaitReservation) == 0;
  (void)awaited;
  // The server warms the memory only where nothing else talks to it
  // meanwhile, the window's start thread: Xlib and its extensions keep lists
  // of displays that two threads may not change at once (a warming
  // connection closed beside the window's first calls crashed the window
  // tests). Asked on the program's own thread, the memory is made on a
  // thread of its own, which calls no Xlib.
  const bool beside = !pthread_equal(pthread_self(), ProgramThread);
  auto make = [bytes, beside] {
    Reserved made = MakeReservation(bytes, beside);
    std::lock_guard<std::mutex> lock(ReservationLock);
    Reserving = false;
    if (Unwanted) {
      Unwanted = false;
      EndWarming(made);
      if (made.at) shmdt(made.at);
    } else {
      Reservation = made;
    }
    ReservationMade.notify_all();
  };
  if (beside) {
    make();
    return;
  }
  // Signals stay with the program's own thread, whose waits they cut short.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread(make).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

std::unique_ptr<X11Output> X11Output::Create(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::unique_ptr<X11Output> out(new X11Output());
  out->x_ = std::make_unique<State>();
  State& x = *out->x_;
  x.display = info.info.x11.display;
  x.window = info.info.x11.window;
  XWindowAttributes a;
  if (!XGetWindowAttributes(x.display, x.window, &a) || !a.visual) return nullptr;
  int r = ShiftOf(a.visual->red_mask), g = ShiftOf(a.visual->green_mask),
      b = ShiftOf(a.visual->blue_mask);
  if ((a.depth != 24 && a.depth != 32) || r < 0 || g < 0 || b < 0) return nullptr;
  x.visual = a.visual;
  x.depth = a.depth;
  out->layout_ = {r, g, b,
                  a.depth == 32 ? ~static_cast<uint32_t>(a.visual->red_mask | a.visual->green_mask |
                                                         a.visual->blue_mask)
                                : 0u};
  x.gc = XCreateGC(x.display, x.window, 0, nullptr);
  // A server on another machine cannot attach our memory; Resize finds out.
  x.canShare = XShmQueryExtension(x.display);
  return out;
}

void X11Output::TakeReservedMemory() {
  Reserved kept;
  {
    std::lock_guard<std::mutex> lock(ReservationLock);
    kept = std::exchange(Reservation, {});
    // Not made yet: taken when an image first needs more than its own.
    reservationDue_ = !kept.at && !Refused;
  }
  if (kept.at &&
      !(x_->canShare && x_->segmentBytes == 0 && Attach(kept.shmid, kept.at, kept.bytes))) {
    shmdt(kept.at);
  }
  EndWarming(kept);
}

void X11Output::FreeReservedMemory() {
  Reserved kept;
  {
    std::lock_guard<std::mutex> lock(ReservationLock);
    if (Reserving) Unwanted = true;
    Refused = true;
    kept = std::exchange(Reservation, {});
  }
  EndWarming(kept);
  if (kept.at) shmdt(kept.at);
}

bool X11Output::Attach(int shmid, void* at, size_t bytes) {
  State& x = *x_;
  x.segment.shmid = shmid;
  x.segment.shmaddr = static_cast<char*>(at);
  x.segment.readOnly = True;
  // The one round trip of new memory: whether the server could attach it.
  XSync(x.display, False);
  std::lock_guard<std::mutex> turn(AttachTurn);
  AttachFailed = false;
  auto previous = XSetErrorHandler(OnAttachError);
  XShmAttach(x.display, &x.segment);
  XSync(x.display, False);
  XSetErrorHandler(previous);
  if (AttachFailed) {
    x.canShare = false;
    x.segment = {};
    return false;
  }
  x.segmentBytes = bytes;
  return true;
}

X11Output::~X11Output() {
  Release();
  if (x_ && x_->gc) XFreeGC(x_->display, x_->gc);
}

// The image, not the memory it was in.
void X11Output::DropImage() {
  State& x = *x_;
  if (x.image) {
    if (shm_) {
      x.image->data = nullptr;
    } else {
      std::free(x.image->data);
      x.image->data = nullptr;
    }
    XDestroyImage(x.image);
    x.image = nullptr;
  }
  pixels_ = nullptr;
  width_ = height_ = 0;
  shm_ = false;
}

void X11Output::Release() {
  if (!x_) return;
  DropImage();
  DropSegment();
}

void X11Output::DropSegment() {
  State& x = *x_;
  if (x.segmentBytes > 0) {
    XShmDetach(x.display, &x.segment);
    shmdt(x.segment.shmaddr);
    x.segment = {};
    x.segmentBytes = 0;
  }
}

bool X11Output::Resize(int width, int height) {
  if (width == width_ && height == height_ && pixels_) return true;
  DropImage();
  if (width <= 0 || height <= 0) return false;
  State& x = *x_;
  if (x.canShare) {
    x.image =
        XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr,
                        &x.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    const size_t bytes = x.image ? static_cast<size_t>(x.image->bytes_per_line) * height : 0;
    if (x.image && bytes > x.segmentBytes) {
      // Larger than the memory held: the reserved memory if it is there by
      // now, else new memory; the old given back.
      DropSegment();
      if (reservationDue_) TakeReservedMemory();
    }
    if (x.image && bytes > x.segmentBytes) {
      DropSegment();
      int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* at = id >= 0 ? shmat(id, nullptr, 0) : nullptr;
      if (at && at != reinterpret_cast<void*>(-1)) {
        if (Attach(id, at, bytes)) {
          // The picture drawn next is a whole one.
          PagesBeside(at, bytes);
        } else {
          shmdt(at);
        }
      }
      if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
    if (x.image && x.segmentBytes >= bytes) {
      x.image->data = x.segment.shmaddr;
      shm_ = true;
    } else if (x.image) {
      XDestroyImage(x.image);
      x.image = nullptr;
      x.canShare = false;
    }
  }
  if (!x.image) {
    x.image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!x.image) return false;
    x.image->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(x.image->bytes_per_line) * static_cast<size_t>(height), 1));
    if (!x.image->data) {
      XDestroyImage(x.image);
      x.image = nullptr;
      return false;
    }
  }
  if (x.image->bits_per_pixel != 32) {
    Release();
    return false;
  }
  pixels_ = reinterpret_cast<uint32_t*>(x.image->data);
  pitch_ = static_cast<size_t>(x.image->bytes_per_line) / 4;
  width_ = width;
  height_ = height;
  return true;
}

void X11Output::Send(const render::PictureRect* rects, int count, int originX, int originY) {
  State& x = *x_;
  for (int i = 0; pixels_ && i < count; i++) {
    const render::PictureRect& r = rects[i];
    if (r.w <= 0 || r.h <= 0) continue;
    auto w = static_cast<unsigned>(r.w), h = static_cast<unsigned>(r.h);
    const int toX = r.x + originX, toY = r.y + originY;
    if (shm_) {
      XShmPutImage(x.display, x.window, x.gc, x.image, r.x, r.y, toX, toY, w, h, False);
    } else {
      XPutImage(x.display, x.window, x.gc, x.image, r.x, r.y, toX, toY, w, h);
    }
  }
  // On its way, without waiting for the server to have drawn it.
  XFlush(x.display);
}

void X11Output::FillBlack(const render::PictureRect* rects, int count) {
  State& x = *x_;
  std::vector<XRectangle> boxes;
  for (int i = 0; i < count; i++) {
    const render::PictureRect& r = rects[i];
    if (r.w <= 0 || r.h <= 0) continue;
    boxes.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                     static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
  }
  if (boxes.empty()) return;
  XSetForeground(x.display, x.gc, layout_.opaque);
  XFillRectangles(x.display, x.window, x.gc, boxes.data(), static_cast<int>(boxes.size()));
}

bool X11Output::HasWindowManager() {
  State& x = *x_;
  Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
               data && items == 1;
  if (data) XFree(data);
  return found;
}

void X11Output::CoverScreen(const SDL_Rect& bounds) {
  State& x = *x_;
  if (!covering_) {
    ::Window root, child;
    int wx, wy;
    unsigned w, h, border, depth;
    if (XGetGeometry(x.display, x.window, &root, &wx, &wy, &w, &h, &border, &depth)) {
      XTranslateCoordinates(x.display, x.window, root, 0, 0, &wx, &wy, &child);
      savedX_ = wx;
      savedY_ = wy;
      savedW_ = static_cast<int>(w);
      savedH_ = static_cast<int>(h);
    }
  }
  covering_ = true;
  XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XRaiseWindow(x.display, x.window);
  XFlush(x.display);
}

void X11Output::Uncover() {
  if (!covering_) return;
  covering_ = false;
  State& x = *x_;
  if (savedW_ > 0 && savedH_ > 0) {
    XMoveResizeWindow(x.display, x.window, savedX_, savedY_, static_cast<unsigned>(savedW_),
                      static_cast<unsigned>(savedH_));
    XFlush(x.display);
  }
}

int X11Output::ConnectionFd() const {
  return ConnectionNumber(x_->display);
}

bool X11Output::EventsQueued() const {
  return XEventsQueued(x_->display, QueuedAlready) > 0;
}

bool X11Output::ReadBack(std::vector<uint32_t>& argb, int& width, int& height) {
  State& x = *x_;
  XWindowAttributes a;
  if (!XGetWindowAttributes(x.display, x.window, &a)) return false;
  XImage* image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  width = a.width;
  height = a.height;
  argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; y++) {
    for (int xx = 0; xx < width; xx++) {
      auto p = static_cast<uint32_t>(XGetPixel(image, xx, y));
      uint32_t r = p >> layout_.redShift & 0xFF, g = p >> layout_.greenShift & 0xFF,
               b = p >> layout_.blueShift & 0xFF;
      argb[static_cast<size_t>(y) * width + xx] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace host
