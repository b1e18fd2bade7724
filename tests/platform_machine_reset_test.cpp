// One call puts every module of the machine back to power-on: a test that
// forgets a module would inherit the last test's machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/random.h"
#include "platform/trace.h"
#include "tests/support/child_process.h"
#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(MachineReset, EveryModuleIsBackAtPowerOn) {
  ResetPc();
  const uint32_t poolAtPowerOn = dos::MemAvail();
  ScratchDir dir;
  std::string traceFile = dir / "trace.txt";

  // Every module away from power-on.
  dos::GetMem(1000);
  int handle = -1;
  ASSERT_EQ(dos::OpenSelf(handle), 0);
  bios::SetVideoMode(bios::kGraphicsMode);
  vga::FrameMemory()[123] = 7;
  vga::OutPortB(vga::kDacWriteIndex, 0);
  for (int i = 0; i < 3; i++) vga::OutPortB(vga::kDacData, 63);
  retrace::WaitForBit(true);
  retrace::WaitForBit(false);
  keyboard::StoreKey('a', 0x1E);
  keyboard::SignalBreak();
  rnd::SetFixedSeed(5);
  rnd::Randomize();
  ASSERT_TRUE(trace::Open(traceFile));
  ASSERT_NE(retrace::Count(), 0u);

  ResetPc();
  EXPECT_EQ(dos::MemAvail(), poolAtPowerOn);
  int again = -1;
  ASSERT_EQ(dos::OpenSelf(again), 0);
  EXPECT_EQ(again, handle) << "the handle table starts afresh";
  dos::Close(again);
  EXPECT_EQ(bios::VideoMode(), bios::kTextMode);
  uint8_t dac[vga::kDacBytes];
  bios::DefaultPalette(bios::kTextMode, dac);
  EXPECT_EQ(std::memcmp(vga::DacRegisters(), dac, sizeof dac), 0);
  EXPECT_EQ(retrace::Count(), 0u);
  EXPECT_EQ(keyboard::Waiting(), 0);
  EXPECT_FALSE(keyboard::BreakPending());
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 1);
  // A fresh generator: seed 0, so 1, 134775814, ... scaled to 0..65534.
  EXPECT_EQ(rnd::Random(65535), 0);
  EXPECT_EQ(rnd::Random(65535), 2056);
  EXPECT_EQ(rnd::Random(65535), 56428);
  // The trace is closed: what happens now is not in the file.
  trace::Event("after the reset");
  EXPECT_EQ(ReadFileText(traceFile).find("after the reset"), std::string::npos);
}

}  // namespace
