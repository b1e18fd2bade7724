// The files a run is asked to write (frame log, WAV, video, PNG frames): all
// made before the show starts, none of them one of the program's inputs, and
// a failure of any of them told once.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/options.h"

namespace host {

// Makes every output the options ask for: the frames directory with its
// parents, each output file created empty (the file a later recorder opens).
// `inputs` are the files the run reads. Answers false after one line
// "quordemo: cannot write PATH: reason" on stderr.
bool PrepareOutputs(const HostOptions& options, const std::vector<std::string>& inputs);

// Opens an output for writing, truncated: the stream PrepareOutputs made for
// it, or a new one. A FIFO without a reader fails (ENXIO) instead of waiting.
// Null with errno set on failure.
FILE* OpenOutput(const std::string& path);

// The one line for an output that cannot be made at start-up.
void CannotWrite(const std::string& path, const std::string& reason);

}  // namespace host
