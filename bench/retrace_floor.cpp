// What any 70 Hz client of an X server costs on this machine, and how late it
// sees its deadlines: the least a window that follows the retrace clock can
// do. It sleeps to absolute deadlines of 70.0863 Hz on a timer, the X
// connection and the tty at once (as the program's retrace wait does), and at
// every deadline reads the clock, puts one small rectangle through shared
// memory and flushes. bench/window_run.py runs it on the program's X server
// and measures its CPU and the server's beside the program's.
//
//     retrace_floor SECONDS [--periodic | --nanosleep] [--no-draw] [--area PIXELS]
//
// --periodic arms the timer once with the retrace period instead of at every
// deadline; --nanosleep sleeps on the clock alone, watching nothing (what the
// clock itself allows); --no-draw only sleeps (what the wake-ups alone cost). Prints one line of
// JSON: retraces, lateness (median, p99, worst, microseconds) and the CPU it used itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kPeriodNs = 1e9 * 800.0 * 449.0 / 25.175e6;  // 70.0863 Hz
constexpr int kRect = 32;                                     // the rectangle put each retrace
constexpr int64_t kSafetyNs = 2000000;                        // a poll's timeout, only a safety net

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

timespec Spec(int64_t ns) {
  return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

int Fail(const char* what) {
  std::fprintf(stderr, "retrace_floor: %s\n", what);
  return 1;
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  bool periodic = false, nanosleep = false, draw = true;
  int side = kRect;
  for (int i = 2; i < argc; i++) {
    if (std::strcmp(argv[i], "--area") == 0 && i + 1 < argc) {
      const double area = std::atof(argv[++i]);
      side = area >= 1 && area <= 4096.0 * 4096.0 ? static_cast<int>(std::sqrt(area)) : 0;
      if (side < 1) seconds = 0;
    } else if (std::strcmp(argv[i], "--periodic") == 0) {
      periodic = true;
    } else if (std::strcmp(argv[i], "--nanosleep") == 0) {
      nanosleep = true;
    } else if (std::strcmp(argv[i], "--no-draw") == 0) {
      draw = false;
    } else {
      seconds = 0;
    }
  }
  if (!(seconds > 0 && seconds <= 600) || (periodic && nanosleep)) {
    return Fail(
        "usage: retrace_floor SECONDS [--periodic | --nanosleep] [--no-draw] [--area PIXELS]");
  }
  // As the program: sleeps end when asked, not up to 50 us later.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

  Display* d = XOpenDisplay(nullptr);
  if (!d) return Fail("cannot open the display");
  if (!XShmQueryExtension(d)) return Fail("the X server has no shared memory images");
  int screen = DefaultScreen(d);
  const int windowW = std::max(320, side + 64), windowH = std::max(240, side);
  Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(windowW),
                                 static_cast<unsigned>(windowH), 0, 0, 0);
  XSelectInput(d, w, ExposureMask | KeyPressMask | StructureNotifyMask);
  XMapWindow(d, w);
  GC gc = XCreateGC(d, w, 0, nullptr);
  XShmSegmentInfo shm{};
  XImage* image =
      XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr, &shm,
                      static_cast<unsigned>(side), static_cast<unsigned>(side));
  if (!image) return Fail("cannot make a shared memory image");
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                     IPC_CREAT | 0600);
  if (shm.shmid < 0) return Fail("cannot make a shared memory segment");
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  bool attached = shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &shm);
  XSync(d, False);
  // Gone with the last detach, however the run ends.
  shmctl(shm.shmid, IPC_RMID, nullptr);
  if (!attached) return Fail("cannot attach the shared memory segment");

  int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timer < 0) return Fail("cannot make a timer");
  const int64_t start = NowNs();
  if (periodic) {
    itimerspec every{Spec(static_cast<int64_t>(kPeriodNs)), Spec(start + std::llround(kPeriodNs))};
    // The period in whole nanoseconds drifts from the absolute deadlines by
    // a fraction of a nanosecond a retrace: nothing in a run of minutes.
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &every, nullptr);
  }
  const auto count = static_cast<int>(seconds * 1e9 / kPeriodNs);
  std::vector<double> late;
  late.reserve(static_cast<size_t>(count));
  bool ttyOpen = true;
  const double cpuBefore = CpuMs();
  for (int n = 1; n <= count;) {
    const int64_t deadline = start + std::llround(n * kPeriodNs);
    pollfd fds[3] = {{timer, POLLIN, 0},
                     {ConnectionNumber(d), POLLIN, 0},
                     {ttyOpen ? STDIN_FILENO : -1, POLLIN, 0}};
    if (nanosleep) {
      timespec at = Spec(deadline);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
      for (pollfd& p : fds) p.revents = 0;
    } else {
      if (!periodic) {
        itimerspec at{{0, 0}, Spec(deadline)};
        timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr);
      }
      timespec safety = Spec(std::max<int64_t>(0, deadline - NowNs()) + kSafetyNs);
      ppoll(fds, 3, &safety, nullptr);
    }
    const int64_t seen = NowNs();
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[256];
      if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0) ttyOpen = false;
    }
    if (fds[2].revents & POLLNVAL) ttyOpen = false;
    if (fds[1].revents) {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
      }
    }
    if (seen < deadline) continue;
    if (periodic) {
      uint64_t expiries;
      if (read(timer, &expiries, sizeof expiries) < 0) expiries = 0;
    }
    late.push_back(static_cast<double>(seen - deadline) / 1e3);
    if (!draw) {
      n++;
      continue;
    }
    // A picture that changes: one colour a retrace.
    std::memset(image->data, n & 0xFF, static_cast<size_t>(image->bytes_per_line) * side);
    XShmPutImage(d, w, gc, image, 0, 0, (n * 7) % (windowW - side), 0, static_cast<unsigned>(side),
                 static_cast<unsigned>(side), False);
    XFlush(d);
    n++;
  }
  const double cpu = CpuMs() - cpuBefore;
  XShmDetach(d, &shm);
  XSync(d, False);
  shmdt(shm.shmaddr);
  image->data = nullptr;  // the segment's, not the heap's
  XDestroyImage(image);
  XCloseDisplay(d);

  std::sort(late.begin(), late.end());
  double median = late[late.size() / 2];
  double p99 = late[std::min(late.size() - 1, late.size() * 99 / 100)];
  std::printf(
      "{\"retraces\": %zu, \"late_median_us\": %.0f, \"late_p99_us\": %.0f, \"late_max_us\": "
      "%.0f, \"cpu_percent\": %.3f}\n",
      late.size(), median, p99, late.back(), 100.0 * cpu / (seconds * 1e3));
  return 0;
}
