// One run of the ffmpeg program as a child: its input through a pipe on its
// standard input, its messages kept in a file so that a failure can show the
// last of them. No shell: every argument is passed as it is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

class FfmpegChild {
 public:
  ~FfmpegChild() { Finish(); }
  // Starts `ffmpeg args...`, its messages into `logPath`. `withInput` gives
  // it a pipe on standard input (else /dev/null). Answers false, with the
  // reason in Failure(), when it cannot be started.
  bool Start(const std::vector<std::string>& args, const std::string& logPath, bool withInput);
  bool Running() const { return child_ > 0; }
  // Writes all of it into the pipe; answers false once ffmpeg has gone.
  bool Write(const void* data, size_t bytes);
  // Ends the input and waits for ffmpeg to end. Answers true when it ended
  // with status 0; else Failure() says how it ended and what it said last.
  bool Finish();
  const std::string& Failure() const { return failure_; }

 private:
  int pipe_ = -1;
  pid_t child_ = -1;  // on Windows the process's handle
  std::string log_;
  std::string failure_;
};

// The last `lines` lines of a text file (at most a few kilobytes of it), each
// ended by a newline.
std::string LastLines(const std::string& path, int lines);

// A name that the ffmpeg program can never read as an option.
std::string FfmpegPathArgument(const std::string& path);

}  // namespace host
