/*
 * Drives the emulated VGA card and its BIOS through ports and memory, and checks the colour
 * registers, the effect of a mode set and the retrace clock. Tests that touch the machine start
 * with ResetPc, because palette, video memory, retrace count and virtual time are shared by the
 * whole program. In the retrace tests, waiting for bit 3 to clear and then to be set makes up one
 * full wait. The last test uses those two polls as the reference for the single call that replaces
 * them, on a host that counts sleeps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bios.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/machine.h"
#include "video/palette.h"

namespace {

// Register n occupies bytes 3n to 3n+2, red first. Index 10 is written once, so values 1 to 3 land
// in bytes 30 to 32, and 4 to 6 in bytes 33 to 35 of register 11.
TEST(VgaDac, WriteSequenceAdvancesAfterBlue) {
  ResetPc();
  vga::OutPortB(vga::kDacWriteIndex, 10);
  // Two registers in one run: the index advances after the third component.
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) vga::OutPortB(vga::kDacData, v);
  const uint8_t* dac = vga::DacRegisters();
  EXPECT_EQ(dac[30], 1);
  EXPECT_EQ(dac[32], 3);
  EXPECT_EQ(dac[33], 4);
  EXPECT_EQ(dac[35], 6);
}

// Red and green are held back until blue completes the triple, so no half-written colour is
// visible. Register 5 starts at byte 15, which must keep its old red after two writes and change
// on the third.
TEST(VgaDac, RegisterChangesOnlyWhenBlueArrives) {
  ResetPc();
  uint8_t before = vga::DacRegisters()[15];
  vga::OutPortB(vga::kDacWriteIndex, 5);
  vga::OutPortB(vga::kDacData, 40);
  vga::OutPortB(vga::kDacData, 41);
  EXPECT_EQ(vga::DacRegisters()[15], before);
  vga::OutPortB(vga::kDacData, 42);
  EXPECT_EQ(vga::DacRegisters()[15], 40);
  EXPECT_EQ(vga::DacRegisters()[17], 42);
}

// The upper two bits are dropped, not clamped: 0xFF becomes 63, but 64 becomes 0.
TEST(VgaDac, ComponentsAreSixBits) {
  ResetPc();
  SetDacEntry(1, 0xFF, 64, 63);
  uint8_t r, g, b;
  GetDacEntry(1, r, g, b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 63);
}

// The read index is written once; after the three components of register 255 it wraps to register
// 0, so six reads cross the end of the table.
TEST(VgaDac, ReadSequenceAndWrapAfter255) {
  ResetPc();
  SetDacEntry(255, 7, 8, 9);
  SetDacEntry(0, 1, 2, 3);
  vga::OutPortB(vga::kDacReadIndex, 255);
  uint8_t got[6];
  for (uint8_t& v : got) v = vga::InPortB(vga::kDacData);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 6), (std::vector<uint8_t>{7, 8, 9, 1, 2, 3}));
}

// All registers are written before the first is read, so a write that spilled into a neighbour
// would show. Register 100, for example, gets 36, 60 and 27.
TEST(VgaDac, SetThenGetGivesTheSameForEveryRegister) {
  ResetPc();
  for (int i = 0; i < 256; i++) SetDacEntry(i, i % 64, (i * 7) % 64, 63 - i % 64);
  for (int i = 0; i < 256; i++) {
    uint8_t r, g, b;
    GetDacEntry(i, r, g, b);
    ASSERT_EQ(r, i % 64);
    ASSERT_EQ(g, (i * 7) % 64);
    ASSERT_EQ(b, 63 - i % 64);
  }
}

TEST(Bios, ModeSetsClearMemoryAndLoadDefaultColours) {
  ResetPc();
  vga::FrameMemory()[100] = 9;
  SetDacEntry(7, 1, 1, 1);
  bios::SetVideoMode(bios::kGraphicsMode);
  EXPECT_EQ(vga::FrameMemory()[100], 0);
  // This pointer is used again after the later switch to text mode, so DacRegisters must keep
  // answering the same storage across mode sets.
  const uint8_t* dac = vga::DacRegisters();
  struct Entry {
    int index;
    uint8_t r, g, b;
  } graphics[] = {{0, 0, 0, 0},     {6, 42, 21, 0},  {15, 63, 63, 63}, {16, 0, 0, 0},
                  {31, 63, 63, 63}, {32, 0, 0, 63},  {36, 63, 0, 63},  {40, 63, 0, 0},
                  {44, 63, 63, 0},  {48, 0, 63, 0},  {52, 0, 63, 63},  {55, 0, 16, 63},
                  {56, 31, 31, 63}, {104, 0, 0, 28}, {176, 0, 0, 16},  {247, 11, 12, 16},
                  {248, 0, 0, 0},   {255, 0, 0, 0}};
  for (const Entry& e : graphics) {
    EXPECT_EQ(dac[e.index * 3], e.r) << e.index;
    EXPECT_EQ(dac[e.index * 3 + 1], e.g) << e.index;
    EXPECT_EQ(dac[e.index * 3 + 2], e.b) << e.index;
  }
  vga::TextMemory()[0] = 'X';
  bios::SetVideoMode(bios::kTextMode);
  EXPECT_EQ(vga::TextMemory()[0], ' ');
  EXPECT_EQ(vga::TextMemory()[1], 0x07);
  // The last byte of the text page: 80 by 25 cells of character and attribute take 4000 bytes, and
  // odd offsets hold attributes.
  EXPECT_EQ(vga::TextMemory()[3999], 0x07);
  // Text colour 6 is shown through register 20: brown.
  EXPECT_EQ(dac[20 * 3], 42);
  EXPECT_EQ(dac[20 * 3 + 1], 21);
  EXPECT_EQ(dac[20 * 3 + 2], 0);
  EXPECT_EQ(dac[63 * 3], 63);
}

// Adding a rounded 14268 us per retrace would lose about 0.12 us each time, some 8.6 ms after
// 70086 retraces, which is more than half a period.
TEST(Retrace, PeriodAndAbsoluteDeadlines) {
  EXPECT_NEAR(retrace::kPeriodUs, 14268.12, 0.01);
  EXPECT_EQ(retrace::StartOf(1), 14268);
  // Deadlines are absolute: no rounding error piles up.
  EXPECT_EQ(retrace::StartOf(70086), std::llround(70086 * retrace::kPeriodUs));
}

TEST(Retrace, WaitLetsARetraceInProgressGoBy) {
  ResetPc();
  retrace::WaitForBit(true);
  EXPECT_EQ(retrace::Count(), 1u);
  EXPECT_TRUE(retrace::InRetrace());
  EXPECT_EQ(vga::InPortB(vga::kInputStatus) & vga::kRetraceBit, vga::kRetraceBit);
  // Called while bit 3 is set, the full wait returns only at the next one.
  retrace::WaitForBit(false);
  EXPECT_FALSE(retrace::InRetrace());
  EXPECT_EQ(vga::InPortB(vga::kInputStatus) & vga::kRetraceBit, 0);
  retrace::WaitForBit(true);
  EXPECT_EQ(retrace::Count(), 2u);
  EXPECT_EQ(pc::TheHost().Now(), retrace::StartOf(2));
}

TEST(Retrace, AnOverrunStepMeetsTheNextRetrace) {
  ResetPc();
  retrace::WaitForBit(true);
  // The show is busy for two and a half periods.
  pc::TheHost().WaitUntil(retrace::StartOf(3) + 7000);
  // Retraces 2 and 3 began while the show was busy. They are not made up for: the wait ends at the
  // start of retrace 4.
  retrace::WaitForBit(false);
  retrace::WaitForBit(true);
  EXPECT_EQ(retrace::Count(), 4u);
  EXPECT_EQ(pc::TheHost().Now(), retrace::StartOf(4));
}

// The headless host, counting the machine's sleeps.
class SleepCountingHost final : public ForwardingHost {
 public:
  // The counter belongs to the caller, because InstallHost takes over the host object and the test
  // still has to read the count.
  explicit SleepCountingHost(int* sleeps) : sleeps_(sleeps) {}
  void WaitUntil(int64_t deadline) override {
    // Only a deadline later than the present counts, so asking for a time already reached is not
    // taken for a sleep.
    if (deadline > Now()) ++*sleeps_;
    ForwardingHost::WaitUntil(deadline);
  }
  // No sound card.
  bool OpenSound(const pc::SoundFormat&, pc::SoundPull, void*) override { return false; }
  void CloseSound() override {}
  void LockSound() override {}
  void UnlockSound() override {}

 private:
  int* sleeps_;
};

// In the last case the show asks 35536 us after retrace 1 began. Retrace 3 has started by then and
// retrace 4 has not, so the next start is that of 4.
TEST(Retrace, TheWholeWaitIsOneSleepToTheNextStart) {
  // Where the show is when it asks for the next retrace, after retrace 1
  // began: in its sync pulse, at its end, between retraces, and after being
  // busy past two more.
  struct Case {
    const char* where;
    int64_t at;  // microseconds after retrace 1 began
    uint32_t next;
  } cases[] = {{"at the start", 0, 2},
               {"in the pulse", 30, 2},
               {"at the pulse's last microsecond", 63, 2},
               {"just after the pulse", 64, 2},
               {"mid-period", 7000, 2},
               {"busy past two retraces", 2 * 14268 + 7000, 4}};
  for (const Case& c : cases) {
    // The two polling loops, on a machine of its own.
    ResetPc();
    retrace::WaitForBit(true);
    pc::TheHost().WaitUntil(retrace::StartOf(1) + c.at);
    retrace::WaitForBit(false);
    retrace::WaitForBit(true);
    const int64_t loopsEnd = pc::TheHost().Now();

    int sleeps = 0;
    ResetPc();
    pc::InstallHost(std::make_unique<SleepCountingHost>(&sleeps));
    retrace::WaitForBit(true);
    pc::TheHost().WaitUntil(retrace::StartOf(1) + c.at);
    // The two waits that bring the show to its position were counted too; only the call under test
    // may remain in the count.
    sleeps = 0;
    retrace::WaitForNextStart();
    EXPECT_EQ(sleeps, 1) << c.where;
    EXPECT_EQ(pc::TheHost().Now(), retrace::StartOf(c.next)) << c.where;
    EXPECT_EQ(pc::TheHost().Now(), loopsEnd) << c.where;
    EXPECT_EQ(retrace::Count(), c.next) << c.where;
    EXPECT_TRUE(retrace::InRetrace()) << c.where;
  }
}

}  // namespace
