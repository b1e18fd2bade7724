// The program file with its appended container: the probe of its tail, then
// the three resources loaded as the show loads them.
#include "effects/loading_screen.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_pc.h"
#include "resources/picture.h"
#include "resources/resource_table.h"
#include "video/font.h"
#include "video/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string program = fuzz::WriteFile("quordemo", data, size);
  fuzz::FreshPc();
  dos::SetProgramFileForTest(program);
  fuzz::RunToEnd([] {
    ProbeContainer();
    ResourceTable.count = 3;
    SetResourceName(1, "QUORDEMO.FNT");
    SetResourceName(2, "QUORDEMO.PCX");
    SetResourceName(3, "QUORDEMO.TXT");
    auto* font = static_cast<uint8_t*>(dos::GetMem(kFontBytes));
    LoadResource(1, font, kFontBytes);
    AllocVirtualScreen();
    LoadPicture(2, VirtualScreen, true);
    auto* text = static_cast<uint8_t*>(dos::GetMem(kScrollTextBytes));
    LoadResource(3, text, kScrollTextBytes);
  });
  return 0;
}
