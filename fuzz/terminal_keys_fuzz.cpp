// The bytes a terminal sends, in pieces and at times of the input's choosing:
// each piece is a length byte (its low nibble + 1), a pause byte (in
// milliseconds) and the bytes themselves.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/terminal/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::KeyDecoder decoder;
  std::vector<host::KeyEvent> out;
  int64_t now = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    size_t length = (data[at] & 0x0F) + 1u;
    now += data[at + 1] * 1000;
    at += 2;
    if (length > size - at) length = size - at;
    if (decoder.Deadline() >= 0 && now >= decoder.Deadline()) decoder.Flush(now, out);
    decoder.Feed(data + at, length, now, out);
    at += length;
  }
  decoder.Flush(now + host::KeyDecoder::kEscapeWaitUs, out);
  return 0;
}
