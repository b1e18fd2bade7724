#include "host/window/window_start.h"

#include "host/window/display_loss.h"
#include "host/window/gl_probe.h"
#include "platform/files.h"

// POSIX and X11 only: Windows starts its window where it is asked for.
#ifndef _WIN32

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

// Xlib last: its macros clash with everything.
#include <X11/Xlib.h>

namespace host {
namespace {

bool WaylandAnswers() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return false;
  std::string path = name;
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool answered = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return answered;
}

std::shared_ptr<void> XAnswers() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return nullptr;
  WatchDisplay(x);
  AskDirectRendering(x);
  return std::shared_ptr<void>(x, [](void* display) {
    if (!DisplayLost()) XCloseDisplay(static_cast<Display*>(display));
  });
}

// Until its first use the window is the thread that starts the video
// system; then the window made from it, every call handed on. Only the
// caller's thread touches the window: the thread is joined first.
class WindowAside final : public Window {
 public:
  WindowAside(std::function<bool()> start, std::function<std::unique_ptr<Window>()> make,
              std::function<void()> failed, std::function<void()> stop,
              std::function<void()> beside)
      : make_(std::move(make)),
        failed_(std::move(failed)),
        stop_(std::move(stop)),
        beside_(std::move(beside)) {
    // Signals stay with the program's own thread, whose waits they cut
    // short: the start's thread blocks them all.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    // An SDL thread, so that what SDL keeps for the thread (its error text) goes with it.
    start_ = std::move(start);
    thread_ = SDL_CreateThread(
        [](void* self) {
          auto* aside = static_cast<WindowAside*>(self);
          aside->up_ = aside->start_();
          if (aside->up_ && !aside->awaited_) aside->Beside();
          return 0;
        },
        "window start", this);
    if (!thread_) up_ = start_();  // no thread to be had: the start is made here
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~WindowAside() override {
    if (!Join()) return;
    if (up_ && stop_) stop_();
  }

  void SetVisible(bool visible) override {
    if (Window* w = Ready()) w->SetVisible(visible);
  }
  void Present(const pc::Snapshot& snap) override {
    if (Window* w = Ready()) {
      w->Present(snap);
      Beside();
    }
  }
  void PresentRgba(const uint8_t* rgba, int width, int height) override {
    if (Window* w = Ready()) {
      w->PresentRgba(rgba, width, height);
      Beside();
    }
  }
  // Kept for the window until it is made: nothing to wait for.
  void ExpectRgba(int width, int height) override {
    if (window_) {
      window_->ExpectRgba(width, height);
    } else {
      expectW_ = width;
      expectH_ = height;
    }
  }
  // No window yet, no keystrokes yet: asking does not wait for the start.
  uint32_t Keystrokes() const override { return window_ ? window_->Keystrokes() : 0; }
  void Pump() override {
    if (Window* w = Ready()) w->Pump();
  }
  void WaitEvents(int64_t timeoutUs) override {
    if (Window* w = Ready()) {
      w->WaitEvents(timeoutUs);
      return;
    }
    // Nothing to wait on: the time passes all the same.
    timespec pause{static_cast<time_t>(timeoutUs / 1000000),
                   static_cast<long>(timeoutUs % 1000000 * 1000)};
    if (timeoutUs > 0) nanosleep(&pause, nullptr);
  }
  int WaitFd() override {
    Window* w = Ready();
    return w ? w->WaitFd() : -1;
  }
  void OnCapture(const std::function<void(Capture)>& handler) override {
    onCapture_ = handler;
    if (window_) window_->OnCapture(handler);
  }
  void SetRecordingNote(const std::string& note) override {
    note_ = note;
    if (window_) window_->SetRecordingNote(note);
  }
  // No title to flash before the window is made.
  void FlashTitle(const std::string& note) override {
    if (window_) window_->FlashTitle(note);
  }
  void OnHostKey(const std::function<void(HostKey)>& handler) override {
    onHostKey_ = handler;
    if (window_) window_->OnHostKey(handler);
  }
  // Its keys come only from a window that is there.
  void SetPaused(bool paused) override {
    if (window_) window_->SetPaused(paused);
  }
  // Never opened before it is made.
  bool Placement(int& width, int& height, bool& fullscreen) const override {
    return window_ && window_->Placement(width, height, fullscreen);
  }
  uint32_t WindowIdForTest() const override { return window_ ? window_->WindowIdForTest() : 0; }
  bool ReadPixelsForTest(std::vector<uint32_t>& argb, int& width, int& height) override {
    Window* w = Ready();
    return w && w->ReadPixelsForTest(argb, width, height);
  }

 private:
  // Waits for the start once; answers whether it had not been waited for.
  bool Join() {
    if (joined_) return false;
    joined_ = true;
    awaited_ = true;
    if (thread_) SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
    return true;
  }
  // Once: on the start's thread, or on this one after a picture.
  void Beside() {
    if (besideDone_) return;
    besideDone_ = true;
    if (beside_) beside_();
  }

  Window* Ready() {
    if (Join()) {
      if (up_) {
        window_ = make_();
        // Before it opens: the memory is made ready while it does.
        if (window_ && expectW_ > 0) window_->ExpectRgba(expectW_, expectH_);
        if (window_ && onCapture_) window_->OnCapture(onCapture_);
        if (window_ && onHostKey_) window_->OnHostKey(onHostKey_);
        if (window_ && !note_.empty()) window_->SetRecordingNote(note_);
      }
      if (!window_ && failed_) failed_();
    }
    return window_.get();
  }

  std::function<std::unique_ptr<Window>()> make_;
  std::function<void()> failed_;
  std::function<void()> stop_;
  std::function<void()> beside_;
  std::function<bool()> start_;
  SDL_Thread* thread_ = nullptr;
  bool joined_ = false;
  bool up_ = false;                   // written by the thread, read after the join
  std::atomic<bool> awaited_{false};  // the window is waited for
  bool besideDone_ = false;           // written by the thread, then by this one after the join
  std::unique_ptr<Window> window_;
  int expectW_ = 0, expectH_ = 0;  // the RGBA pictures to come
  std::function<void(Capture)> onCapture_;
  std::function<void(HostKey)> onHostKey_;
  std::string note_;
};

}  // namespace

std::shared_ptr<void> DisplayAnswers() {
  if (std::shared_ptr<void> x = XAnswers()) return x;
  // A compositor's socket is no connection to keep: any non-null answer.
  static int wayland;
  return WaylandAnswers() ? std::shared_ptr<void>(&wayland, [](void*) {}) : nullptr;
}

void LaunchNoSessionBus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  // The user's bus where systemd and its kin put it.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    if (files::Exists(std::string(runtime) + "/bus")) return;
  }
  // An address of no transport libdbus knows: a connection fails at once.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

std::unique_ptr<Window> StartWindowAside(std::function<bool()> start,
                                         std::function<std::unique_ptr<Window>()> make,
                                         std::function<void()> failed, std::function<void()> stop,
                                         std::function<void()> beside) {
  return std::make_unique<WindowAside>(std::move(start), std::move(make), std::move(failed),
                                       std::move(stop), std::move(beside));
}

}  // namespace host

#endif  // _WIN32
