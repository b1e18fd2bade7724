// The whole program as a child process on an X server of the test's own, its terminal a pty:
// started, watched through its window and its terminal output, and ended.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty.h"
#include "tests/support/x_window.h"
#include "tests/support/xserver.h"

inline double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

class ProgramOnX : public ::testing::Test {
 protected:
  // Where standard input comes from: the pty as the controlling terminal (a person at a
  // terminal), the pty as a plain terminal, or /dev/null (a start from a desktop).
  enum class Input { kControllingTerminal, kTerminal, kNothing };

  void SetUp() override { SetUpOn("1920x1080x24"); }
  void SetUpOn(const char* screen) {
    if (!XServer::Start(screen)) GTEST_SKIP() << "no X server";
    x_ = XOpenDisplay(nullptr);
    if (!x_) GTEST_SKIP() << "cannot reach the X server";
    XSetErrorHandler(IgnoreXErrors);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (x_) XCloseDisplay(x_);
    XServer::Stop();
  }

  // The packed program in cwd; standard output and errors go to the pty.
  void Start(const std::string& cwd, const std::vector<std::string>& args = {},
             Input input = Input::kControllingTerminal,
             const std::vector<std::string>& extraEnv = {}) {
    ChildSetup setup;
    setup.program = program_.empty() ? PackedProgram() : program_;
    setup.args = args;
    setup.cwd = cwd;
    if (input == Input::kControllingTerminal) {
      setup.terminal = pty_.slave;
    } else {
      setup.out = setup.err = pty_.slave;
      if (input == Input::kTerminal) setup.in = pty_.slave;
    }
    setup.closeInChild = {pty_.master};
    setup.env = {"COLORTERM=truecolor", "TERM=xterm-256color",
                 std::string("DISPLAY=") + std::getenv("DISPLAY"),
                 "SDL_AUDIODRIVER=" + audioDriver_, "PATH=/usr/bin:/bin"};
    setup.env->insert(setup.env->end(), extraEnv.begin(), extraEnv.end());
    pid_ = StartChild(setup, io_).pid;
  }

  // Reads the terminal until `text` shows or `seconds` pass.
  bool WaitForText(const std::string& text, double seconds) {
    double end = Seconds() + seconds;
    while (out_.find(text) == std::string::npos && Seconds() < end) out_ += pty_.Drain(20);
    return out_.find(text) != std::string::npos;
  }

  // Waits until the window is there (or gone) for at most `seconds`.
  Window WaitForWindow(bool present, double seconds) {
    double end = Seconds() + seconds;
    for (;;) {
      out_ += pty_.Drain(20);
      Window w = FindShowWindow(x_, DefaultRootWindow(x_));
      if ((w != 0) == present || Seconds() > end) return w;
    }
  }

  // The exit code, or -1 when the program still runs after `seconds`.
  int WaitForExit(double seconds) {
    double end = Seconds() + seconds;
    int status = 0;
    do {
      out_ += pty_.Drain(20);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        out_ += pty_.Drain(50);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    } while (Seconds() < end);
    return -1;
  }

  Display* x_ = nullptr;
  // The program to run, when not the packed one of the build.
  std::string program_;
  // SDL's audio driver for the child: one that opens without a sound card.
  std::string audioDriver_ = "dummy";
  Pty pty_{100, 30};
  pid_t pid_ = -1;
  ScratchDir io_;  // the child's standard streams are the terminal; nothing lands here
  std::string out_;
};
