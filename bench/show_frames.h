// The show's own pictures for the window's benchmarks: the whole show runs
// headless on its virtual clock (no card, a fixed seed, the data files of
// data/) and the frames and colour registers of two stretches of retraces
// are kept, the loading screen's scroller and colour rotation and the stars.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/headless.h"
#include "host/keyscript.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "platform/random.h"
#include "tests/support/forwarding_host.h"

namespace showframes {

struct Picture {
  std::array<uint8_t, pc::kFrameBytes> frame;
  std::array<uint8_t, pc::kDacBytes> dac;
};

// Retraces [first, first + count) of the loading screen (before the key that
// ends it at 2200) and of the stars (from about 2590 to the Esc at 3300).
constexpr uint32_t kLoadingFirst = 1200, kStarsFirst = 2700, kCount = 180;

struct ShowPictures {
  std::vector<Picture> loading, stars;
};

// The headless host, keeping the pictures of the retraces asked for.
class KeepingHost final : public ForwardingHost {
 public:
  KeepingHost(std::unique_ptr<pc::Host> inner, ShowPictures& kept)
      : ForwardingHost(std::move(inner)), kept_(kept) {}
  void RetraceBegins(const pc::Snapshot& snap) override {
    Keep(snap, kLoadingFirst, kept_.loading);
    Keep(snap, kStarsFirst, kept_.stars);
    inner_->RetraceBegins(snap);
  }
  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    return inner_->OpenSound(format, pull, user);
  }
  void CloseSound() override { inner_->CloseSound(); }
  void LockSound() override { inner_->LockSound(); }
  void UnlockSound() override { inner_->UnlockSound(); }

 private:
  static void Keep(const pc::Snapshot& snap, uint32_t first, std::vector<Picture>& into) {
    if (snap.mode != 0x13 || !snap.frame || !snap.dac) return;
    if (snap.retrace < first || snap.retrace >= first + kCount) return;
    into.emplace_back();
    std::memcpy(into.back().frame.data(), snap.frame, pc::kFrameBytes);
    std::memcpy(into.back().dac.data(), snap.dac, pc::kDacBytes);
  }
  ShowPictures& kept_;
};

// Runs the show once per process; empty when data/ has not been made.
inline const ShowPictures& Pictures() {
  static ShowPictures kept = [] {
    ShowPictures p;
    char was[4096];
    if (!getcwd(was, sizeof was)) return p;
    if (chdir(QUOR_SOURCE_DIR "/data") != 0) return p;
    host::HostOptions o;
    o.headless = true;
    o.noSoundDevice = true;
    std::string bad;
    keyscript::Parse("@10:n,@20:x,@2200:space,@3300:esc", o.keys, bad);
    pc::ResetMachine(std::make_unique<KeepingHost>(host::CreateHeadlessHost(o), p));
    rnd::SetFixedSeed(1);
    try {
      StartUpSteps();
      RunDemo();
    } catch (const dos::ProgramEnd&) {
    }
    rnd::ClearFixedSeed();
    pc::ResetMachine(host::CreateHeadlessHost(host::HostOptions{}));
    if (chdir(was) != 0) p = {};
    return p;
  }();
  return kept;
}

}  // namespace showframes
