#include "host/video_recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "host/render/frame_rgb.h"

extern char** environ;

namespace host {

bool VideoRecorder::Open(const std::string& path) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
  int rc = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    child_ = -1;
    std::fprintf(stderr, "quordemo: --record-video needs the ffmpeg program\n");
    return false;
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
    if (n <= 0) {
      Close();
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void VideoRecorder::Close() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ > 0) {
    int status;
    waitpid(child_, &status, 0);
  }
  child_ = -1;
}

}  // namespace host
