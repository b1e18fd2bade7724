#include "platform/vga.h"

#include <cstring>

#include "platform/retrace.h"

namespace vga {
namespace {

uint8_t Frame[kFrameWindowBytes];
uint8_t Text[kTextWindowBytes];

// The DAC: 256 registers of three 6-bit components. A write goes through a
// latch and the register changes when blue arrives; the index then advances.
// A read latches the register at the read index; after blue it advances and
// latches the next one.
uint8_t Dac[kDacBytes];
uint8_t WriteIndex = 0, ReadIndex = 0;
int WriteStep = 0, ReadStep = 0;
uint8_t WriteLatch[3];
bool Reading = false;  // which index the last 0x3C7/0x3C8 write set

}  // namespace

uint8_t* FrameMemory() {
  return Frame;
}
uint8_t* TextMemory() {
  return Text;
}
const uint8_t* DacRegisters() {
  return Dac;
}

void LoadDac(const uint8_t dac[kDacBytes]) {
  for (int i = 0; i < kDacBytes; i++) Dac[i] = dac[i] & 63;
}

void BlankText() {
  pc::BlankCells(Text, kTextWindowBytes / 2);
}

void OutPortB(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndex:
      WriteIndex = value;
      WriteStep = 0;
      Reading = false;
      break;
    case kDacReadIndex:
      ReadIndex = value;
      ReadStep = 0;
      Reading = true;
      break;
    case kDacData:
      WriteLatch[WriteStep++] = value & 63;
      if (WriteStep == 3) {
        std::memcpy(&Dac[WriteIndex * 3], WriteLatch, 3);
        WriteIndex++;
        WriteStep = 0;
      }
      break;
    default:
      break;
  }
}

uint8_t InPortB(uint16_t port) {
  switch (port) {
    case kDacData: {
      uint8_t v = Dac[ReadIndex * 3 + ReadStep++];
      if (ReadStep == 3) {
        ReadIndex++;
        ReadStep = 0;
      }
      return v;
    }
    case kDacWriteIndex:
      return WriteIndex;
    case kDacReadIndex:
      // The DAC state register: 3 after a read index was set, 0 after a write index.
      return Reading ? 3 : 0;
    case kInputStatus:
      return retrace::InRetrace() ? kRetraceBit : 0;
    default:
      return 0xFF;
  }
}

void ResetForTest() {
  std::memset(Frame, 0, sizeof Frame);
  std::memset(Text, 0, sizeof Text);
  std::memset(Dac, 0, sizeof Dac);
  WriteIndex = ReadIndex = 0;
  WriteStep = ReadStep = 0;
  Reading = false;
}

}  // namespace vga
