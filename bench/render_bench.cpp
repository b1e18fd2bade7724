// The pictures of the renderer: the text page (all of it, every retrace of a fade) and the
// mode 13h frame through the DAC (every frame of a recording).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/render/frame_rgb.h"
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

}  // namespace
