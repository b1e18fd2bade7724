// A video of the show through the ffmpeg program, when it is installed: raw
// RGB frames at the retrace rate piped into it (no shell; the file name is
// passed as one argument).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace host {

class VideoRecorder {
 public:
  ~VideoRecorder() { Close(); }
  // Answers false (after one line on stderr) when ffmpeg cannot be started.
  bool Open(const std::string& path);
  // One retrace's picture: the mode 13h frame through the DAC.
  void Frame(const uint8_t* frame, const uint8_t* dac);
  void Close();

 private:
  int pipe_ = -1;
  pid_t child_ = -1;
};

}  // namespace host
