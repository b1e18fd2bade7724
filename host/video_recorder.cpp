#include "host/video_recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/outputs.h"
#include "host/render/frame_rgb.h"
#include "platform/host.h"

extern char** environ;

namespace host {

bool VideoRecorder::Open(const std::string& path) {
  path_ = path;
  failed_ = false;
  // The file was made before the show; ffmpeg writes it anew.
  if (FILE* made = OpenOutput(path)) std::fclose(made);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return Fail(std::strerror(errno));
  // ffmpeg's messages go to a file of their own: the last of them is the
  // reason shown when it fails.
  messages_ = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (messages_) {
    posix_spawn_file_actions_adddup2(&actions, fileno(messages_), 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> args = {
      "ffmpeg",   "-y",       "-loglevel", "error",
      "-f",       "rawvideo", "-pix_fmt",  "rgb24",
      "-s",       "320x200",  "-r",        "70.0863",
      "-i",       "-",        "-vf",       "scale=1280:960:flags=neighbor",
      "-pix_fmt", "yuv420p"};
  // The output name comes last; one that starts with "-" is made a relative
  // path so that it can never read as an option.
  args.push_back(!path.empty() && path[0] == '-' ? "./" + path : path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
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
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    child_ = -1;
    return Fail("the ffmpeg program cannot be started");
  }
  pipe_ = fds[1];
  signal(SIGPIPE, SIG_IGN);
  return true;
}

void VideoRecorder::Frame(const uint8_t* frame, const uint8_t* dac) {
  if (pipe_ < 0) return;
  static uint8_t rgb[render::kFramePixels * 3];
  render::FrameToRgb(frame, dac, rgb);
  size_t done = 0;
  while (done < sizeof rgb) {
    ssize_t n = write(pipe_, rgb + done, sizeof rgb - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // ffmpeg has gone: what it said is the reason.
      Finish(true);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void VideoRecorder::Close() {
  Finish(false);
}

std::string VideoRecorder::LastMessage() {
  if (!messages_) return {};
  std::string text;
  std::rewind(messages_);
  char line[512];
  while (std::fgets(line, sizeof line, messages_)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) text = l;
  }
  return text;
}

void VideoRecorder::Finish(bool broken) {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ > 0) {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (broken || !ok) {
      std::string why =
          WIFEXITED(status)     ? "ffmpeg exited with status " + std::to_string(WEXITSTATUS(status))
          : WIFSIGNALED(status) ? "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status))
                                : "ffmpeg stopped reading";
      std::string said = LastMessage();
      Fail(said.empty() ? why : why + ": " + said);
    }
  }
  if (messages_) std::fclose(messages_);
  messages_ = nullptr;
}

bool VideoRecorder::Fail(const std::string& reason) {
  if (!failed_) pc::OutputFailed(path_.c_str(), reason.c_str());
  failed_ = true;
  return false;
}

}  // namespace host
