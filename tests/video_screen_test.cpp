// Frames, pixels and the palette operations of the display module.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/machine.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

// Checks the display module by its effects: the bytes left in a frame, the colour registers, the
// memory pool and the retrace count. The graphics tests start from a reset machine, a built row
// table and graphics mode, and only then allocate the virtual screen or set registers. Screen
// tests draw through a ScreenBuffer and read the bytes back by address. Palette tests compare
// register contents and count retraces; one fade test wraps the headless host in a recorder, so
// that each retrace leaves a copy of the registers.
void StartGraphics() {
  ResetPc();
  BuildRowOffsets();
  SetGraphicsMode();
}

TEST(VideoScreen, RowTable) {
  BuildRowOffsets();
  EXPECT_EQ(RowOffsets[0], 0);
  EXPECT_EQ(RowOffsets[1], 320);
  EXPECT_EQ(RowOffsets[103], 32960);
  EXPECT_EQ(RowOffsets[199], 63680);
}

TEST(VideoScreen, PixelsLandAtRowOffsetPlusX) {
  StartGraphics();
  AllocVirtualScreen();
  struct Case {
    int16_t x, y;
    int offset;
  } cases[] = {{0, 0, 0}, {319, 199, 63999}, {0, 1, 320}, {160, 103, 33120}};
  // The colour starts at 1 again for each target, so no written value equals the cleared 0. An
  // offset is y * 320 + x: 103 * 320 + 160 = 33120.
  for (ScreenBuffer target : {VgaFrame, VirtualScreen}) {
    ClearBuffer(target, 0);
    uint8_t colour = 1;
    for (const Case& c : cases) {
      PutPixel(c.x, c.y, colour, target);
      EXPECT_EQ(FrameBytes(target)[c.offset], colour) << c.x << "," << c.y;
      EXPECT_EQ(GetPixel(c.x, c.y, target), colour);
      colour++;
    }
  }
  // The VGA frame is the video memory the host shows.
  EXPECT_EQ(FrameBytes(VgaFrame), vga::FrameMemory());
  FreeVirtualScreen();
}

TEST(VideoScreen, ClearAndCopyWholeFrames) {
  StartGraphics();
  AllocVirtualScreen();
  ClearBuffer(VgaFrame, 255);
  EXPECT_EQ(std::vector<uint8_t>(vga::FrameMemory(), vga::FrameMemory() + 64000),
            std::vector<uint8_t>(64000, 255));
  uint8_t* virt = FrameBytes(VirtualScreen);
  // Since 7 is odd, the pattern takes all 256 byte values before it repeats. A copy shifted by one
  // row would show too, as 320 * 7 leaves 192 modulo 256, not 0.
  for (int i = 0; i < 64000; i++) virt[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> before(virt, virt + 64000);
  CopyBuffer(VirtualScreen, VgaFrame);
  EXPECT_EQ(std::memcmp(vga::FrameMemory(), virt, 64000), 0);
  EXPECT_EQ(std::vector<uint8_t>(virt, virt + 64000), before);
  FreeVirtualScreen();
}

TEST(VideoScreen, VirtualScreenIsOnePoolBlockOf64000) {
  StartGraphics();
  uint32_t free = dos::MemAvail();
  AllocVirtualScreen();
  EXPECT_EQ(free - dos::MemAvail(), 64000u);
  EXPECT_EQ(FrameBytes(VirtualScreen), VirtualScreenBlock);
  FreeVirtualScreen();
  EXPECT_EQ(dos::MemAvail(), free);
}

TEST(VideoScreen, WaitRetraceInsideARetraceWaitsForTheNextOne) {
  StartGraphics();
  WaitRetrace();
  uint32_t n = retrace::Count();
  ASSERT_TRUE(retrace::InRetrace());
  // The clock already stands inside retrace n, so a wait that only asked whether a retrace is on
  // would return at once and leave the count at n.
  WaitRetrace();
  EXPECT_EQ(retrace::Count(), n + 1);
  EXPECT_EQ(pc::TheHost().Now(), retrace::StartOf(n + 1));
}

// The headless host, with the colour registers kept at every retrace.
class DacRecorder final : public pc::Host {
 public:
  explicit DacRecorder(std::unique_ptr<pc::Host> inner) : inner_(std::move(inner)) {}
  std::vector<std::vector<uint8_t>> dacs;

  int64_t Now() override { return inner_->Now(); }
  bool RealClock() const override { return false; }
  void WaitUntil(int64_t t) override { inner_->WaitUntil(t); }
  void WaitForKey() override { inner_->WaitForKey(); }
  void Pump() override {}
  void ModeSet(int) override {}
  // 768 bytes are 256 registers of three components. The vector copies them, so later register
  // changes leave earlier entries alone.
  void Retrace(const pc::Snapshot& snap) override { dacs.emplace_back(snap.dac, snap.dac + 768); }
  void TextChanged(const pc::TextView&) override {}
  void TeletypeOutput(const char*, int) override {}
  bool OpenSound(const pc::SoundFormat&, pc::SoundPull, void*) override { return false; }
  void CloseSound() override {}
  void LockSound() override {}
  void UnlockSound() override {}
  void Shutdown() override {}

 private:
  std::unique_ptr<pc::Host> inner_;
};

TEST(VideoPalette, FadeToBlackFallsOneStepPerPass) {
  StartGraphics();
  auto recorder = std::make_unique<DacRecorder>(host::CreateScriptedHeadlessHost(""));
  // The move below hands the recorder over, so this plain pointer is the test's way to its record,
  // valid only while the recorder lives.
  DacRecorder* rec = recorder.get();
  pc::InstallHost(std::move(recorder));
  retrace::ResetForTest();
  SetDacEntry(1, 63, 0, 32);
  SetDacEntry(2, 1, 1, 1);
  FadeToBlack();
  // Pass p runs after the p-th retrace, so retrace p + 1 shows p passes.
  ASSERT_EQ(rec->dacs.size(), 64u);
  auto reg = [&](int pass, int index) {
    const std::vector<uint8_t>& d = rec->dacs[pass];
    return std::vector<int>{d[index * 3], d[index * 3 + 1], d[index * 3 + 2]};
  };
  EXPECT_EQ(reg(0, 1), (std::vector<int>{63, 0, 32}));
  EXPECT_EQ(reg(1, 2), (std::vector<int>{0, 0, 0}));
  // Each component falls by one per pass and stays at 0 once there: 32 passes turn 63, 0, 32 into
  // 31, 0, 0.
  EXPECT_EQ(reg(32, 1), (std::vector<int>{31, 0, 0}));
  EXPECT_EQ(reg(63, 1), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rec->dacs[62][15 * 3], 1);  // white text colour is the last to go out
  for (int i = 0; i < 768; i++) ASSERT_EQ(vga::DacRegisters()[i], 0) << i;
}

TEST(VideoPalette, FadeOnBlackStillTakes64Retraces) {
  StartGraphics();
  for (int i = 0; i < 256; i++) SetDacEntry(i, 0, 0, 0);
  uint32_t start = retrace::Count();
  FadeToBlack();
  EXPECT_EQ(retrace::Count() - start, 64u);
}

TEST(VideoPalette, SaveChangeRestore) {
  StartGraphics();
  for (int i = 0; i < 256; i++) SetDacEntry(i, i % 64, (i / 4) % 64, 63 - i % 64);
  std::vector<uint8_t> saved(vga::DacRegisters(), vga::DacRegisters() + 768);
  uint32_t start = retrace::Count();
  SavePalette();
  EXPECT_EQ(retrace::Count(), start);  // no wait
  // No entry of the pattern above is 5, 6, 7, as a red of 5 came with a blue of 58; every register
  // therefore has to be restored.
  for (int i = 0; i < 256; i++) SetDacEntry(i, 5, 6, 7);
  RestorePalette();
  EXPECT_EQ(retrace::Count(), start + 1);  // one retrace, then all 256
  EXPECT_EQ(std::vector<uint8_t>(vga::DacRegisters(), vga::DacRegisters() + 768), saved);
}

}  // namespace
