// The Windows program's own streams are bytes, as on POSIX: the line ends it
// writes (a trace, a frame log on standard output) are its own, never turned
// into CR LF by the C library.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

[[maybe_unused]] const bool kBinaryStreams = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
