// The run's event trace (--trace): one line per event, "<retrace> <event>".
#pragma once

#include <string>

namespace trace {

void Event(const std::string& text);
// Answers false (errno set) when the file cannot be made.
bool Open(const std::string& file);
// A write that fails is told at once (pc::OutputFailed) and ends the file;
// answers false when the file is not whole.
bool Close();

}  // namespace trace
