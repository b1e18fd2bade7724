// The event trace of a part of a run, captured in a scratch file: the trace
// is on from construction until Stop.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/trace.h"
#include "tests/support/scratch_dir.h"

struct MusicCall {
  uint32_t retrace;
  std::string call;  // "SetMasterVolume 63"
};

// The "music ..." events of a trace file, in order.
inline std::vector<MusicCall> MusicCallsIn(const std::string& traceFile) {
  std::vector<MusicCall> out;
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);) {
    size_t space = line.find(' ');
    std::string event = line.substr(space + 1);
    if (event.rfind("music ", 0) == 0) {
      out.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, space))), event.substr(6)});
    }
  }
  return out;
}

class TraceCapture {
 public:
  TraceCapture() : file_(dir_ / "trace.txt") { open_ = trace::Open(file_); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  ~TraceCapture() { Stop(); }
  bool Opened() const { return open_; }
  // Ends the capture; the file stays readable until the capture goes.
  void Stop() {
    if (open_) trace::Close();
    open_ = false;
  }
  const std::string& File() const { return file_; }
  // The lines captured ("<retrace> <event>"); stops the capture.
  std::vector<std::string> Lines() {
    Stop();
    std::vector<std::string> lines;
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The player calls captured; stops the capture.
  std::vector<MusicCall> MusicCalls() {
    Stop();
    return MusicCallsIn(file_);
  }

 private:
  ScratchDir dir_;
  std::string file_;
  bool open_ = false;
};

// Runs `f` with the trace on and answers its player calls.
template <typename F>
std::vector<MusicCall> PlayerCallsOf(F&& f) {
  TraceCapture capture;
  f();
  return capture.MusicCalls();
}
