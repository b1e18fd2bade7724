// Mixing one second of music in each card's format, the way the show plays
// it: the headless recorder pulls the card's PCM at every retrace.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "music/player.h"
#include "tests/support/machine.h"

namespace {

// Four busy channels: a note on every channel every row, looping samples,
// in case the show's module is not there.
std::vector<uint8_t> BusyModule() {
  std::vector<uint8_t> b(1084 + 4 * 1024, 0);
  std::memcpy(b.data(), "bench", 5);
  for (int i = 0; i < 4; i++) {
    size_t s = 20 + i * 30;
    b[s + 22] = 0x04, b[s + 23] = 0x00;  // 1024 words
    b[s + 25] = 48;                      // volume
    b[s + 28] = 0x04, b[s + 29] = 0x00;  // loop the whole sample
  }
  b[950] = 4;
  b[951] = 0x7F;
  for (int i = 0; i < 4; i++) b[952 + i] = static_cast<uint8_t>(i);
  std::memcpy(&b[1080], "M.K.", 4);
  static const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int p = 0; p < 4; p++) {
    for (int row = 0; row < 64; row++) {
      for (int ch = 0; ch < 4; ch++) {
        size_t at = 1084 + p * 1024 + row * 16 + ch * 4;
        int period = periods[(row + ch * 3 + p) % 8];
        b[at] = static_cast<uint8_t>(period >> 8);
        b[at + 1] = static_cast<uint8_t>(period);
        b[at + 2] = static_cast<uint8_t>((ch + 1) << 4);
      }
    }
  }
  for (int i = 0; i < 4; i++) {
    for (int k = 0; k < 2048; k++) b.push_back(static_cast<uint8_t>((k * (i + 1) * 7) & 0xFF));
  }
  return b;
}

std::string ModuleFile() {
  std::string show = std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod";
  if (access(show.c_str(), R_OK) == 0) return show;
  std::string busy = "/tmp/quordemo_bench_busy.mod";
  std::vector<uint8_t> bytes = BusyModule();
  std::ofstream(busy, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return busy;
}

void BM_MixOneSecond(benchmark::State& state) {
  auto kind = static_cast<uint16_t>(state.range(0));
  host::HostOptions o;
  o.headless = true;
  o.recordAudioFile = "/dev/null";
  ResetPc();
  pc::InstallHost(host::CreateHeadlessHost(o));
  InitPlayer(kind, 0, 0, 0);
  std::string file = ModuleFile();
  if (LoadModule(file) == 0) {
    state.SkipWithError("module did not load");
    ShutdownPlayer();
    return;
  }
  SetMasterVolume(63);
  StartPlaying(1);
  for (auto _ : state) {
    // 70 retraces: one second of the VGA's clock.
    for (int i = 0; i < 70; i++) {
      retrace::WaitForBit(true);
      retrace::WaitForBit(false);
    }
  }
  state.counters["seconds_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(file.find("Quordemo") != std::string::npos ? "Quordemo.mod" : "busy 4-channel");
  ShutdownPlayer();
}

}  // namespace

BENCHMARK(BM_MixOneSecond)
    ->ArgName("card")
    ->Arg(AutoDetect)
    ->Arg(SoundBlaster)
    ->Arg(SoundBlasterPro)
    ->Arg(GravisUltraSound)
    ->Unit(benchmark::kMillisecond);
