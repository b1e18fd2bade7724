// Where the person's host shows text mode and reads the keys typed beside
// the window: the tty on POSIX, the console on Windows. Both take the same
// calls (host/tty/terminal.h, host/console/console.h).
#pragma once

#ifdef _WIN32
#include "host/console/console.h"
namespace host {
using TextDevice = Console;
}  // namespace host
#else
#include "host/tty/terminal.h"
namespace host {
using TextDevice = Terminal;
}  // namespace host
#endif
