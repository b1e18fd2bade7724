// The sound dialog's base address, typed: the console's line input and the
// number reader behind it.
#include "demo/sound_dialog.h"
#include "fuzz/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshPc(data, size);
  fuzz::RunToEnd([] {
    for (;;) ReadBaseAddress();
  });
  return 0;
}
