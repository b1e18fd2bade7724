#include "host/window/gl_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Xlib last: its macros clash with everything.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {
namespace {

pid_t Child = -1;
int Answer = -1;  // read end of the child's pipe
GlKind Known = GlKind::kUnknown;
std::string Renderer;
bool NoDirectRendering = false;  // the server said so to this process

// A GPU draws GL for an X client only by direct rendering, which Mesa's
// drivers reach through DRI3 or DRI2 and NVIDIA's through its own extension.
// A server that offers none of them (Xvfb, a display forwarded over ssh)
// gives GL rasterised on the CPU at best. One round trip.
bool DirectRendering(Display* x) {
  int count = 0;
  char** names = XListExtensions(x, &count);
  bool offered = false;
  for (int i = 0; i < count && !offered; i++) {
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
      if (std::strcmp(names[i], extension) == 0) offered = true;
    }
  }
  if (names) XFreeExtensionList(names);
  return offered;
}

// In the child: a GLX context on a window that is never mapped, and the
// renderer's name. GLX is looked up at run time: this program never links GL.
// Writes "H name", "S name" or "N".
void Ask(int out) {
  auto say = [out](const char* kind, const char* name) {
    std::string line = std::string(kind) + " " + (name ? name : "") + "\n";
    ssize_t n = write(out, line.data(), line.size());
    (void)n;
  };
  // Nothing of the child may print on the user's terminal.
  if (int null = open("/dev/null", 0); null >= 0) dup2(null, STDERR_FILENO);
  Display* x = XOpenDisplay(nullptr);
  if (!x) return say("N", nullptr);
  // Told at once, without the tens of milliseconds of loading GL to hear
  // the same.
  if (!DirectRendering(x)) return say("S", "no direct rendering");
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!gl) return say("N", nullptr);
  using ChooseVisual = XVisualInfo* (*)(Display*, int, int*);
  using CreateContext = void* (*)(Display*, XVisualInfo*, void*, int);
  using MakeCurrent = int (*)(Display*, XID, void*);
  using IsDirect = int (*)(Display*, void*);
  using GetString = const unsigned char* (*)(unsigned);
  auto choose = reinterpret_cast<ChooseVisual>(dlsym(gl, "glXChooseVisual"));
  auto create = reinterpret_cast<CreateContext>(dlsym(gl, "glXCreateContext"));
  auto current = reinterpret_cast<MakeCurrent>(dlsym(gl, "glXMakeCurrent"));
  auto direct = reinterpret_cast<IsDirect>(dlsym(gl, "glXIsDirect"));
  auto getString = reinterpret_cast<GetString>(dlsym(gl, "glGetString"));
  if (!choose || !create || !current || !direct || !getString) return say("N", nullptr);
  int attributes[] = {4 /* GLX_RGBA */, 5 /* GLX_DOUBLEBUFFER */, 0};
  XVisualInfo* visual = choose(x, DefaultScreen(x), attributes);
  if (!visual) return say("N", nullptr);
  void* context = create(x, visual, nullptr, 1);
  if (!context) return say("N", nullptr);
  XSetWindowAttributes wa{};
  wa.colormap = XCreateColormap(x, RootWindow(x, visual->screen), visual->visual, AllocNone);
  Window w = XCreateWindow(x, RootWindow(x, visual->screen), 0, 0, 16, 16, 0, visual->depth,
                           InputOutput, visual->visual, CWColormap | CWBorderPixel, &wa);
  if (!current(x, w, context)) return say("N", nullptr);
  auto name = reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */));
  bool soft = !direct(x, context) || !name;
  for (const char* s : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (name && std::strstr(name, s)) soft = true;
  }
  say(soft ? "S" : "H", name);
}

void Reap(bool kill) {
  if (Child <= 0) return;
  if (kill) ::kill(Child, SIGKILL);
  waitpid(Child, nullptr, 0);
  Child = -1;
}

}  // namespace

void AskDirectRendering(Display* x) {
  NoDirectRendering = x && !DirectRendering(x);
}

void StartGlProbe() {
  if (Child > 0 || Answer >= 0 || Known != GlKind::kUnknown) return;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    Known = GlKind::kNone;
    return;
  }
  // No child to fork: a fork copies the page tables of every library loaded
  // (a millisecond), and each page this process writes after it costs a
  // fault, on every thread the video system's start runs.
  if (NoDirectRendering) {
    Known = GlKind::kSoftware;
    Renderer = "no direct rendering";
    return;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Ask(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  Child = pid;
  Answer = fds[0];
}

GlKind GlProbeAnswer(int timeoutMs, std::string* renderer) {
  if (Answer >= 0) {
    std::string line;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      int spent = static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                                   (now.tv_nsec - start.tv_nsec) / 1000000);
      pollfd p{Answer, POLLIN, 0};
      if (spent >= timeoutMs || poll(&p, 1, timeoutMs - spent) <= 0) break;
      char buf[256];
      ssize_t n = read(Answer, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
      if (line.find('\n') != std::string::npos) break;
    }
    close(Answer);
    Answer = -1;
    bool answered = line.find('\n') != std::string::npos;
    Reap(!answered);
    if (answered) {
      Known = line[0] == 'H'   ? GlKind::kHardware
              : line[0] == 'S' ? GlKind::kSoftware
                               : GlKind::kNone;
      Renderer = line.size() > 2 ? line.substr(2, line.find('\n') - 2) : "";
    }
  }
  if (renderer) *renderer = Renderer;
  return Known;
}

}  // namespace host
