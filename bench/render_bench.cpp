// The pictures of the renderer: the text page (all of it, every retrace of a fade), the
// mode 13h frame through the DAC (every frame of a recording), and the text page scaled
// into the window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/render/frame_rgb.h"
#include "host/render/scaler.h"
#include "host/render/text_render.h"

namespace {

// A full page of varied characters and attributes, some blinking, under a DAC of varied
// registers.
struct TextScene {
  uint8_t page[4000];
  uint8_t dac[768];
  TextScene() {
    for (int i = 0; i < 2000; i++) {
      page[i * 2] = static_cast<uint8_t>(32 + i % 224);
      page[i * 2 + 1] = static_cast<uint8_t>(i * 37);
    }
    for (int i = 0; i < 768; i++) dac[i] = static_cast<uint8_t>(i * 7 % 64);
  }
};

void BM_RenderTextPage(benchmark::State& state) {
  TextScene scene;
  std::vector<uint8_t> rgba(render::kTextPictureBytes);
  uint32_t retrace = 0;
  for (auto _ : state) {
    render::RenderText({scene.page, scene.dac, retrace++, {10, 5, true}}, rgba.data());
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTextPage);

void BM_FrameToRgb(benchmark::State& state) {
  TextScene scene;
  std::vector<uint8_t> frame(render::kFramePixels), rgb(render::kFramePixels * 3);
  for (int i = 0; i < render::kFramePixels; i++) frame[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    render::FrameToRgb(frame.data(), scene.dac, rgb.data());
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameToRgb);

// The whole text page scaled into the window, as its first picture and each
// one that changes every pixel (a fade), into memory already touched (the
// window's first picture also pays the faults of its new image memory): arg
// 0 the window's width, at 4:3.
void BM_ScaleTextPage(benchmark::State& state) {
  TextScene scene;
  std::vector<uint8_t> rgba(render::kTextPictureBytes);
  render::RenderText({scene.page, scene.dac, 0, {10, 5, true}}, rgba.data());
  std::vector<uint32_t> src(render::kTextWidth * render::kTextHeight);
  std::memcpy(src.data(), rgba.data(), src.size() * 4);
  const int w = static_cast<int>(state.range(0)), h = w / 4 * 3;
  const render::ScaleMap map =
      render::MapPicture(render::Scaler::kSharp, render::kTextWidth, render::kTextHeight, w, h);
  std::vector<uint32_t> dst(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    render::ScalePicture(map, src.data(), dst.data(), static_cast<size_t>(w), 0);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ScaleTextPage)->Arg(640)->Arg(1280);

}  // namespace
