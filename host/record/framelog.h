// The per-retrace log (--frame-log): "<retrace> <mode> <frame_crc> <dac_crc> <t_us>".
#pragma once

#include <string>

#include "platform/host.h"

namespace framelog {

// Answers false (errno set) when the file cannot be made.
bool Open(const std::string& file);
// A write that fails is told at once (pc::OutputFailed) and ends the file;
// answers false when the file is not whole.
bool Close();
// One line for a retrace as it begins; nothing while no log is open. The
// lines reach the file about once a second (every 70 retraces) and whenever
// the program is about to wait for a key.
void Retrace(const pc::Snapshot& snap);
// Writes out the lines held so far.
void Flush();
// Async-signal-safe: the whole lines held so far, for a process about to die
// of a signal.
void FlushFromSignal();

}  // namespace framelog
