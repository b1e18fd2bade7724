// The files a run is asked to write (frame log, WAV, video, PNG frames): all
// made before the show starts, none of them one of the program's inputs, and
// a failure of any of them told once.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/options.h"
#include "platform/host.h"

namespace host {

// Makes every output the options ask for: the frames directory with its
// parents, each output file opened (made when it is not there; one that is
// there keeps its bytes until a recorder takes it). `inputs` are the files
// the show reads; the key script's file (options.keysFile) is one more. An
// output through a symbolic link writes the link's target, made when it is
// not there. Answers false after one line "quordemo: cannot write PATH:
// reason" on stderr, having removed the files it made.
bool PrepareOutputs(const HostOptions& options, const std::vector<std::string>& inputs);

// Opens an output for writing, truncated: the stream PrepareOutputs made for
// it, or a new one. A FIFO without a reader fails (ENXIO) instead of waiting.
// Null with errno set on failure.
FILE* OpenOutput(const std::string& path);

// The run has started: every output is cut now (those no recorder has taken
// yet too) and stays, whatever happens next.
void CommitOutputs();

// A run that cannot start: the output files PrepareOutputs made are removed
// and the streams no recorder took are closed, so that a failed start
// leaves nothing behind.
void DiscardOutputs();

// The one line for an output that cannot be made (platform/host.h).
using pc::CannotWrite;

}  // namespace host
