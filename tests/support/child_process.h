// Runs programs as child processes: the real program in end-to-end tests,
// the tools, the program on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The little-endian 32-bit number at `at` of an output's bytes.
inline uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A child started by StartChild: its pid and where its output goes.
struct StartedProgram {
  pid_t pid = -1;
  std::string outFile, errFile;
};

// How a child starts. By default standard input is /dev/null and standard
// output and error go to the files "out" and "err" of the scratch directory
// given to StartChild. A terminal (the slave side of a pseudo-terminal)
// becomes the child's controlling terminal and each standard stream not
// given otherwise. A stream given a descriptor uses it; kIntoFile sends
// output to its file even with a terminal.
constexpr int kIntoFile = -2;
struct ChildSetup {
  std::string program;
  std::vector<std::string> args;
  std::string cwd = ".";
  int in = -1, out = -1, err = -1;
  int terminal = -1;
  // Descriptors of the test the child must not keep (the master side of its
  // terminal, the write end of a pipe it should not hold open).
  std::vector<int> closeInChild;
  // The program keeps what it was started with ignored: a test that sends
  // signals starts it with them at their defaults, whatever the test runner
  // ignores. Otherwise the child inherits the test's dispositions.
  bool defaultSignals = false;
  // The whole environment when set (a sanitizer run's settings are added);
  // the test's own otherwise.
  std::optional<std::vector<std::string>> env;
};

// Starts a child as `setup` says. Everything it needs is made before the fork.
inline StartedProgram StartChild(const ChildSetup& setup, const ScratchDir& io) {
  StartedProgram started{-1, io / "out", io / "err"};
  std::vector<std::string> env;
  std::vector<char*> envp;
  if (setup.env) {
    env = *setup.env;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(setup.program.c_str()));
  for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* outFile = started.outFile.c_str();
  const char* errFile = started.errFile.c_str();
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd : setup.closeInChild) close(fd);
    if (setup.defaultSignals) {
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) signal(sig, SIG_DFL);
    }
    if (setup.terminal >= 0) {
      setsid();
      ioctl(setup.terminal, TIOCSCTTY, 0);
    }
    auto use = [&](int given, int fd, const char* file, int flags) {
      int from = given >= 0                           ? given
                 : given == -1 && setup.terminal >= 0 ? setup.terminal
                 : file                               ? open(file, flags, 0644)
                                                      : open("/dev/null", O_RDONLY);
      if (from < 0 || dup2(from, fd) < 0) _exit(126);
      if (from != given && from != setup.terminal && from > 2) close(from);
    };
    use(setup.in, 0, nullptr, 0);
    use(setup.out, 1, outFile, O_WRONLY | O_CREAT | O_TRUNC);
    use(setup.err, 2, errFile, O_WRONLY | O_CREAT | O_TRUNC);
    for (int fd : {setup.in, setup.out, setup.err, setup.terminal}) {
      if (fd > 2) close(fd);
    }
    // Nothing else of the test runner's goes with the program: a lock or a log it inherited
    // would be held for as long as a program that outlives its test runs.
    close_range(3, ~0U, 0);
    if (chdir(setup.cwd.c_str()) != 0) _exit(126);
    if (setup.env) {
      execve(setup.program.c_str(), argv.data(), envp.data());
    } else {
      execv(setup.program.c_str(), argv.data());
    }
    _exit(127);
  }
  started.pid = pid;
  return started;
}

// Starts `program args...` in `cwd` with no standard input, output into
// files of `io`.
inline StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& cwd, const ScratchDir& io) {
  ChildSetup setup;
  setup.program = program;
  setup.args = args;
  setup.cwd = cwd;
  return StartChild(setup, io);
}

// Waits for a started program; one that is still running after `limitSeconds`
// is killed and reported with exit code -2 (it hung).
inline ProgramRun FinishProgram(const StartedProgram& started, int limitSeconds = 120) {
  ProgramRun run;
  int status = 0;
  bool hung = true;
  for (int i = 0; i < limitSeconds * 100; i++) {
    if (waitpid(started.pid, &status, WNOHANG) == started.pid) {
      hung = false;
      break;
    }
    usleep(10000);
  }
  if (hung) {
    kill(started.pid, SIGKILL);
    waitpid(started.pid, &status, 0);
  }
  run.exitCode = hung ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFileText(started.outFile);
  run.err = ReadFileText(started.errFile);
  return run;
}

// Runs `program args...` in `cwd` with no standard input.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, int limitSeconds = 120) {
  ScratchDir io;
  return FinishProgram(StartProgram(program, args, cwd, io), limitSeconds);
}

#ifdef QUOR_UNIT_TESTS
// A test that starts the program is slow: it goes into a *_e2e_test.cpp (the
// unit tests' program has no program path).
std::string PackedProgram() = delete;
#else
// The program users run (with its container), or the bare one before packing.
inline std::string PackedProgram() {
  return std::string(QUOR_BINARY_DIR) + "/quordemo";
}
#endif
