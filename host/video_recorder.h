// A video of the show through the ffmpeg program, when it is installed: raw
// RGB frames at the retrace rate piped into it (no shell; the file name is
// passed as one argument).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class VideoRecorder {
 public:
  ~VideoRecorder() { Close(); }
  // Answers false when ffmpeg cannot be started. Every failure (no ffmpeg,
  // ffmpeg ending early or with an error) is told once through
  // pc::OutputFailed with ffmpeg's last message.
  bool Open(const std::string& path);
  // One retrace's picture: the mode 13h frame through the DAC.
  void Frame(const uint8_t* frame, const uint8_t* dac);
  // Ends the input and waits for ffmpeg to finish the file.
  void Close();

 private:
  void Finish(bool broken);
  bool Fail(const std::string& reason);
  std::string LastMessage();

  std::string path_;
  bool failed_ = false;
  FILE* messages_ = nullptr;
  int pipe_ = -1;
  pid_t child_ = -1;
};

}  // namespace host
