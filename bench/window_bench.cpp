// The window's cost per retrace: converting the frame through the colour
// registers and presenting it at 1280x960, with the renderer SDL picks. The
// CPU time is the whole process's (a software GL rasterises on threads).
// Needs an X display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24 -noreset" bench/quordemo_bench --benchmark_filter=Window
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/window.h"
#include "platform/bios.h"

namespace {

struct Pictures {
  uint8_t frame[2][64000];
  uint8_t dac[768];
  uint8_t text[4000] = {};
  Pictures() {
    for (int i = 0; i < 64000; i++) {
      frame[0][i] = static_cast<uint8_t>(i * 7 + i / 320);
      frame[1][i] = static_cast<uint8_t>(i * 3 + i / 320);
    }
    for (int i = 0; i < 768; i++) dac[i] = static_cast<uint8_t>(i % 64);
  }
};

std::unique_ptr<host::Window> OpenWindow(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return nullptr;
  }
  host::HostOptions options;
  // Argument: the scaler (0 sharp, 1 integer, 2 nearest).
  options.scaler = static_cast<render::Scaler>(state.range(0));
  auto window = host::CreateWindow(options);
  if (!window) {
    state.SkipWithError("the display cannot be opened");
    return nullptr;
  }
  window->SetVisible(true);
  SDL_Window* w = SDL_GetWindowFromID(window->WindowIdForTest());
  if (!w) {
    state.SkipWithError("no window");
    return nullptr;
  }
  SDL_SetWindowSize(w, 1280, 960);
  for (int i = 0; i < 10; i++) {
    window->Pump();
    SDL_Delay(5);
  }
  SDL_RendererInfo info;
  SDL_Renderer* renderer = SDL_GetRenderer(w);
  if (!renderer) {
    state.SetLabel("window surface");
  } else if (SDL_GetRendererInfo(renderer, &info) == 0) {
    state.SetLabel(info.name);
  }
  return window;
}

// Every retrace shows a new frame (the starfield).
void BM_WindowPresentChangedFrame(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  static Pictures pics;
  int n = 0;
  for (auto _ : state) {
    pc::Snapshot snap{
        bios::kGraphicsMode, pics.frame[n & 1], pics.text, pics.dac, static_cast<uint32_t>(n), 0};
    window->Present(snap);
    n++;
  }
}
BENCHMARK(BM_WindowPresentChangedFrame)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("scaler")
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// A fade step: the same frame under new registers.
void BM_WindowPresentChangedRegisters(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  static Pictures pics;
  int n = 0;
  for (auto _ : state) {
    pics.dac[0] = static_cast<uint8_t>(n & 63);
    pc::Snapshot snap{
        bios::kGraphicsMode, pics.frame[0], pics.text, pics.dac, static_cast<uint32_t>(n), 0};
    window->Present(snap);
    n++;
  }
}
BENCHMARK(BM_WindowPresentChangedRegisters)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("scaler")
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// A still picture: compared and left alone.
void BM_WindowPresentUnchanged(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  static Pictures pics;
  pc::Snapshot snap{bios::kGraphicsMode, pics.frame[0], pics.text, pics.dac, 0, 0};
  window->Present(snap);
  for (auto _ : state) window->Present(snap);
}
BENCHMARK(BM_WindowPresentUnchanged)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("scaler")
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// 400 stars moving a pixel or two each retrace on black, as the starfield
// changes the frame: a few hundred single pixels on most rows.
void BM_WindowPresentStars(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  static Pictures pics;
  static uint8_t frame[64000];
  int16_t x[400], y[400];
  uint32_t seed = 1;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < 400; i++) x[i] = next() % 320, y[i] = next() % 200;
  uint32_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 400; i++) {
      frame[y[i] * 320 + x[i]] = 0;
      x[i] = static_cast<int16_t>((x[i] + 1 + i % 2) % 320);
      frame[y[i] * 320 + x[i]] = static_cast<uint8_t>(166 + i % 3);
    }
    pc::Snapshot snap{bios::kGraphicsMode, frame, pics.text, pics.dac, n, 0};
    window->Present(snap);
    n++;
  }
}
BENCHMARK(BM_WindowPresentStars)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("scaler")
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// The loading screen's scroller: 20 whole rows move a pixel each retrace.
void BM_WindowPresentScroller(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  static Pictures pics;
  static uint8_t frame[64000];
  std::memcpy(frame, pics.frame[0], sizeof frame);
  uint32_t n = 0;
  for (auto _ : state) {
    for (int y = 150; y < 170; y++) {
      uint8_t* row = frame + y * 320;
      uint8_t first = row[0];
      std::memmove(row, row + 1, 319);
      row[319] = first;
    }
    pc::Snapshot snap{bios::kGraphicsMode, frame, pics.text, pics.dac, n, 0};
    window->Present(snap);
    n++;
  }
}
BENCHMARK(BM_WindowPresentScroller)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("scaler")
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

}  // namespace
