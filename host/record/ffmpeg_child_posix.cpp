// The ffmpeg child on POSIX: posix_spawnp, a pipe, waitpid.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/record/ffmpeg_child.h"

extern char** environ;

namespace host {

// Call it only with no child running: pipe_ and child_ are overwritten here, and an earlier child
// would never be waited for.
bool FfmpegChild::Start(const std::vector<std::string>& args, const std::string& logPath,
                        bool withInput) {
  failure_.clear();
  log_ = logPath;
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the write end out of the child. If ffmpeg held a copy, its input would
  // never end and Finish would wait for ever.
  if (withInput && pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withInput) {
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must stay unchanged until the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A process group of its own: the terminal's Ctrl-C reaches only us, and
  // we end the input so that ffmpeg finishes the file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int rc = posix_spawnp(&child_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With the read end open here too, a write after ffmpeg's death would fill the pipe and block
  // instead of failing.
  if (withInput) close(fds[0]);
  if (rc != 0) {
    if (withInput) close(fds[1]);
    // A failed spawn leaves the pid unspecified; -1 keeps Running false and Finish from waiting on
    // it.
    child_ = -1;
    failure_ = "the ffmpeg program cannot be started";
    return false;
  }
  pipe_ = withInput ? fds[1] : -1;
  // A child that ends early makes writes fail rather than end this program.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

// The pipe may take only part of the data, so the loop goes on from where it stopped. A failure
// closes the pipe but leaves the child to be collected by Finish, which also finds the reason.
bool FfmpegChild::Write(const void* data, size_t bytes) {
  if (pipe_ < 0) return false;
  auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    ssize_t n = write(pipe_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(pipe_);
      pipe_ = -1;
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool FfmpegChild::Finish() {
  // This has to precede the wait: a child reading its input ends only once it sees the end of it.
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  // Nothing to wait for: a repeated call, such as the destructor's, gives the earlier result
  // again, since failure_ is empty only if nothing went wrong.
  if (child_ <= 0) return failure_.empty();
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  // The pid is used up once waited for, and the system may give it to another process.
  child_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  char how[64];
  if (WIFEXITED(status)) {
    std::snprintf(how, sizeof how, "ffmpeg exited with status %d", WEXITSTATUS(status));
  } else {
    std::snprintf(how, sizeof how, "ffmpeg was killed by signal %d", WTERMSIG(status));
  }
  failure_ = how;
  // What it said last is the reason, on the same line.
  std::string said = LastLines(log_, 1);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // Gives for example "ffmpeg exited with status 1: " and then the last line of the log.
  if (!said.empty()) failure_ += ": " + said;
  return false;
}

}  // namespace host
