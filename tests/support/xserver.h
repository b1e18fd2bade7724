// An X server for the tests that show a window.
#pragma once

#ifdef QUOR_UNIT_TESTS
#error "a test with an X server is slow: put it into a *_e2e_test.cpp"
#endif

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

// An Xvfb of this test's own, so that the screen is known; the session's
// display when there is no Xvfb; otherwise the window tests are skipped.
class XServer {
 public:
  // screen: Xvfb's WIDTHxHEIGHTxDEPTH.
  static bool Start(const char* screen = "1920x1080x24") {
    if (pid_ > 0) return true;
    Save("SDL_AUDIODRIVER", savedAudio_);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (StartXvfb(screen)) return true;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
  }

  // The Xvfb's process, 0 when the session's display is used.
  static pid_t Pid() { return pid_; }

  // Ends the Xvfb and gives the environment back to the tests that follow.
  static void Stop() {
    Restore("SDL_AUDIODRIVER", savedAudio_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    Restore("DISPLAY", savedDisplay_);
    Restore("SDL_VIDEODRIVER", savedVideo_);
  }

 private:
  static bool StartXvfb(const char* screen) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      // -noreset: a test that closes its last connection and opens the next
      // must not find the server resetting in between.
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
            "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return false;
    }
    // Xvfb picks a free display and writes its number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return false;
    }
    pid_ = pid;
    Save("DISPLAY", savedDisplay_);
    Save("SDL_VIDEODRIVER", savedVideo_);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
  }

  static void Save(const char* name, std::optional<std::string>& saved) {
    const char* value = std::getenv(name);
    saved = value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  static inline pid_t pid_ = 0;
  static inline std::optional<std::string> savedDisplay_, savedVideo_, savedAudio_;
};
