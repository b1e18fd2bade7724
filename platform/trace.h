// The run's event trace (--trace): one line per event, "<retrace> <event>".
#pragma once

#include <string>

namespace trace {

void Event(const std::string& text);
// Answers false (errno set) when the file cannot be made.
bool Open(const std::string& file);
// Answers false (errno set) when what was written did not all reach the file.
bool Close();

}  // namespace trace
