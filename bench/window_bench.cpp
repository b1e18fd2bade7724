// The window's cost per retrace: converting the frame through the colour
// registers and presenting it at 1280x960, with the renderer SDL picks. The
// CPU time is the whole process's (a software GL rasterises on threads).
// Needs an X display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24 -noreset" bench/quordemo_bench --benchmark_filter=Window
// The show's own retraces (WindowDrawShow, WindowPresentShow) need data/; the
// second starts an Xvfb of its own and reports its CPU too.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/show_frames.h"
#include "host/window/window.h"
#include "host/window/window_drawing.h"
#include "platform/bios.h"
#include "tests/support/xserver.h"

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

// The show's own retraces, back and forth: the loading screen (argument
// stars 0: the scroller, the colour rotation every fifth retrace) or the stars
// (1).
const std::vector<showframes::Picture>* ShowStretch(benchmark::State& state) {
  const showframes::ShowPictures& p = showframes::Pictures();
  const std::vector<showframes::Picture>& seq = state.range(0) ? p.stars : p.loading;
  if (seq.size() < 2) {
    state.SkipWithError("no show pictures (has data/ been made?)");
    return nullptr;
  }
  return &seq;
}

size_t NextPicture(size_t i, int& step, size_t count) {
  if ((step > 0 && i + 1 == count) || (step < 0 && i == 0)) step = -step;
  return i + step;
}

// The window's drawing alone, into memory at a window width (argument width,
// 4:3): how much changes and is drawn per retrace, and what it costs; with
// cold 1 other memory is walked between retraces, as the show's sleep between
// them leaves the caches.
void BM_WindowDrawShow(benchmark::State& state) {
  const std::vector<showframes::Picture>* seq = ShowStretch(state);
  if (!seq) return;
  const int w = static_cast<int>(state.range(1)), h = w * 3 / 4;
  const host::PixelLayout layout{16, 8, 0, 0};
  host::WindowPicture picture;
  host::PictureDrawer drawer;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  picture.TakeIndexed((*seq)[0].frame.data(), (*seq)[0].dac.data());
  drawer.Draw(picture, render::Scaler::kSharp, pixels.data(), w, w, h, layout, 0, true);
  size_t i = 0;
  int step = 1;
  double spans = 0, changed = 0, rects = 0, area = 0, all = 0;
  const bool cold = state.range(2) != 0;
  // Larger than the last level of cache, every line of it written: what the
  // other processes leave of the caches and the TLB after a sleep.
  static std::vector<uint8_t> other(size_t{48} << 20, 1);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (size_t k = 0; k < other.size(); k += 64) other[k]++;
      state.ResumeTiming();
    }
    i = NextPicture(i, step, seq->size());
    picture.TakeIndexed((*seq)[i].frame.data(), (*seq)[i].dac.data());
    spans += static_cast<double>(picture.Changed().size());
    for (const host::WindowPicture::Span& s : picture.Changed()) changed += s.x1 - s.x0;
    drawer.Draw(picture, render::Scaler::kSharp, pixels.data(), w, w, h, layout, 0, false);
    rects += static_cast<double>(drawer.Drawn().size());
    for (const render::PictureRect& r : drawer.Drawn()) area += static_cast<double>(r.w) * r.h;
    all += drawer.DrewAll();
    benchmark::DoNotOptimize(pixels.data());
  }
  auto perRetrace = [&](double v) {
    return benchmark::Counter(v, benchmark::Counter::kAvgIterations);
  };
  state.counters["spans"] = perRetrace(spans);
  state.counters["changed_px"] = perRetrace(changed);
  state.counters["requests"] = perRetrace(rects);
  state.counters["sent_pct"] = perRetrace(100.0 * area / (static_cast<double>(w) * h));
  state.counters["all_pct"] = perRetrace(100.0 * all);
}
BENCHMARK(BM_WindowDrawShow)
    ->ArgsProduct({{0, 1}, {640, 1280}, {0, 1}})
    ->ArgNames({"stars", "width", "cold"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);

int64_t ServerCpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t ns = 0;
  in >> ns;
  return ns;
}

// The same retraces presented in a window of an Xvfb of its own, at the
// retrace rate: our CPU per retrace (the benchmark's time) and the X
// server's (x_us).
void BM_WindowPresentShow(benchmark::State& state) {
  const std::vector<showframes::Picture>* seq = ShowStretch(state);
  if (!seq) return;
  if (!XServer::Start() || XServer::Pid() <= 0) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const int w = static_cast<int>(state.range(1)), h = w * 3 / 4;
  host::HostOptions options;
  options.width = w;
  options.height = h;
  auto window = host::CreateWindow(options);
  if (!window) {
    state.SkipWithError("the display cannot be opened");
    XServer::Stop();
    return;
  }
  window->SetVisible(true);
  static uint8_t text[4000];
  auto present = [&](size_t i, uint32_t n) {
    window->Present(
        {bios::kGraphicsMode, (*seq)[i].frame.data(), text, (*seq)[i].dac.data(), n, 0});
  };
  present(0, 0);
  for (int k = 0; k < 20; k++) {
    window->Pump();
    SDL_Delay(5);
  }
  size_t i = 0;
  int step = 1;
  uint32_t n = 1;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const int64_t server0 = ServerCpuNs(XServer::Pid());
  for (auto _ : state) {
    // The retrace rate, on absolute deadlines (a sleep takes no CPU time).
    next.tv_nsec += 14268124;  // 1e9 / 70.0863 ns
    if (next.tv_nsec >= 1000000000) next.tv_nsec -= 1000000000, next.tv_sec++;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    i = NextPicture(i, step, seq->size());
    // As the show's key poll: the window's events only when there are some.
    present(i, n++);
  }
  // The server has drawn the last retrace by the next one.
  SDL_Delay(15);
  state.counters["x_us"] =
      benchmark::Counter(static_cast<double>(ServerCpuNs(XServer::Pid()) - server0) / 1000.0,
                         benchmark::Counter::kAvgIterations);
  window.reset();
  XServer::Stop();
}
BENCHMARK(BM_WindowPresentShow)
    ->ArgsProduct({{0, 1}, {640, 1280}})
    ->ArgNames({"stars", "width"})
    ->Iterations(350)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

}  // namespace
