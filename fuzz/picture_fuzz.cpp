// The title picture as a loose file: its palette, then its pixels through the
// run-length decoder.
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_pc.h"
#include "resources/picture.h"
#include "resources/resource_table.h"
#include "video/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("QUORDEMO.PCX", data, size);
  fuzz::FreshPc();
  fuzz::RunToEnd([] {
    ProbeContainer();  // the program file has no container: loose files
    ResourceTable.count = 2;
    SetResourceName(2, "QUORDEMO.PCX");
    AllocVirtualScreen();
    LoadPicture(2, VirtualScreen, true);
  });
  return 0;
}
