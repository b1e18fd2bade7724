// The run's event trace (--trace): one line per event, "<retrace> <event>".
#pragma once

#include <string>

namespace trace {

bool Enabled();
void Event(const std::string& text);
void Open(const std::string& file);
void Close();

}  // namespace trace
