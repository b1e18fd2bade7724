// A WAV file of PCM in the sound card's format (8-bit unsigned or 16-bit
// signed little-endian, mono or stereo).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  // A failure to open or to write is told once (pc::OutputFailed) and ends
  // the file; the run goes on.
  bool Open(const std::string& path, int rate, int channels, int bits);
  void Write(const uint8_t* data, size_t bytes);
  // Writes the final sizes into the header (of a file; a pipe keeps them 0).
  void Close();

 private:
  void Fail();

  FILE* file_ = nullptr;
  std::string path_;
  uint32_t dataBytes_ = 0;
};

}  // namespace host
