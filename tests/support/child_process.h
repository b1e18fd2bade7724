// Runs the real program as a child process (headless end-to-end tests).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A child started by StartProgram: its pid and where its output goes.
struct StartedProgram {
  pid_t pid = -1;
  std::string outFile, errFile;
};

// Starts `program args...` in `cwd` with no standard input, output into
// files of `io`.
inline StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& cwd, const ScratchDir& io) {
  StartedProgram started{-1, io / "out", io / "err"};
  const std::string& outFile = started.outFile;
  const std::string& errFile = started.errFile;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    FILE* in = freopen("/dev/null", "r", stdin);
    FILE* out = freopen(outFile.c_str(), "w", stdout);
    FILE* err = freopen(errFile.c_str(), "w", stderr);
    (void)in, (void)out, (void)err;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  started.pid = pid;
  return started;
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

// The program users run (with its container), or the bare one before packing.
inline std::string PackedProgram() {
  return std::string(QUOR_BINARY_DIR) + "/quordemo";
}
