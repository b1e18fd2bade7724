// The drawing work of one frame of the show's busiest effects, without the
// retrace wait: a starfield frame must fit well inside one 14.3 ms retrace
// period (target under 10 us), one picture reveal step likewise (under 20 us).
#include <benchmark/benchmark.h>

#include "effects/starfield.h"
#include "effects/transitions.h"
#include "effects/trig_table.h"
#include "music/music_state.h"
#include "platform/random.h"
#include "tests/support/machine.h"
#include "video/screen.h"

namespace {

TrigEntry Table[kTrigEntries];

void ShowMachine() {
  StartShowMachine();
  TrigTable = Table;
  for (int16_t i = 0; i < kTrigEntries; i++) BuildTrigEntry(i);
  MusicEnabled = false;
}

// Rotate, project, plot, copy to the VGA frame, move, clear: a whole frame
// of the star loop but its retrace wait and key test.
void BM_StarfieldFrame(benchmark::State& state) {
  ShowMachine();
  rnd::SetFixedSeed(1);
  InitStars();
  BandHalfHeight = 99;
  StarAngle = 180;
  SwingPhase = 0;
  RotateStars(StarAngle);
  for (auto _ : state) {
    ProjectStars();
    PlotStars();
    CopyBuffer(VirtualScreen, VgaFrame);
    AdvanceStars();
    RotateStars(StarAngle);
    ClearBuffer(VirtualScreen, 255);
    AdvanceSwing();
    benchmark::ClobberMemory();
  }
  rnd::ClearFixedSeed();
}
BENCHMARK(BM_StarfieldFrame)->Unit(benchmark::kMicrosecond);

// One step of the picture reveal: 640 pixels read from the VirtualScreen and
// written to the VGA frame one by one, and two white lines of 320 pixels.
void BM_PictureRevealStep(benchmark::State& state) {
  ShowMachine();
  uint8_t* picture = FrameBytes(VirtualScreen);
  for (int i = 0; i < 64000; i++) picture[i] = static_cast<uint8_t>(i % 250);
  int16_t i = 0;
  for (auto _ : state) {
    RevealStep(i);
    i = static_cast<int16_t>(i == 99 ? 0 : i + 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PictureRevealStep)->Unit(benchmark::kMicrosecond);

}  // namespace
