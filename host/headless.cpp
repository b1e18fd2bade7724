#include "host/headless.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/card_stream.h"
#include "host/clock.h"
#include "host/keyscript.h"
#include "host/record/framelog.h"
#include "host/record/recorder.h"
#include "host/scripted_headless.h"
#include "host/scripted_keys.h"
#include "host/signals.h"

namespace host {
namespace {

class HeadlessHost final : public pc::Host {
 public:
  explicit HeadlessHost(const HostOptions& o) : options_(o), keys_(o.keys), recorder_(o) {
    start_ = MonotonicUs();
    CatchEndSignals(nullptr);
  }
  ~HeadlessHost() override { Shutdown(); }

  int64_t Now() override { return options_.realtime ? MonotonicUs() - start_ : now_; }
  bool RealClock() const override { return options_.realtime; }

  void WaitUntil(int64_t deadline) override {
    if (!options_.realtime) {
      if (deadline > now_) now_ = deadline;
      return;
    }
    // A signal cuts the sleep short: the program's wait loop acts on it.
    while (!pc::TerminationPending() && !SleepUntilUs(start_ + deadline)) {
    }
  }

  void WaitForKey() override {
    // The clock moves on to the retrace at which the next key is due.
    if (uint32_t due = keys_.WaitForKey()) WaitUntil(pc::RetraceStart(due));
  }

  void Pump() override {}

  void PolledEmpty() override { keys_.PolledEmpty(); }

  void RetraceBegins(const pc::Snapshot& snap) override {
    framelog::Retrace(snap);
    // Every retrace is recorded, also those that passed in a stall of the
    // real clock: the video keeps the sound's length.
    recorder_.Frame(snap);
    keys_.RetraceBegins(snap.retrace);
  }

  void ModeSet(int) override {}

  void Retrace(const pc::Snapshot& snap) override { PullSound(snap.retrace); }

  void TextChanged(const pc::TextView& view) override { recorder_.TextChanged(view); }

  void TeletypeOutput(const char* text, int length) override {
    std::fwrite(text, 1, static_cast<size_t>(length), stdout);
    std::fflush(stdout);
  }

  // Without a screen the run-time library's lines are seen only here.
  void RunTimeReport(const char* text, int length) override {
    for (int i = 0; i < length; i++) {
      if (text[i] != '\r') std::fputc(text[i], stderr);
    }
  }

  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    if (options_.noSoundDevice) return false;
    card_.Open(format, pull, user, keys_.Retrace());
    recorder_.OpenAudio(format, keys_.Retrace());
    return true;
  }

  void CloseSound() override {
    card_.Close();
    recorder_.CloseAudio();
  }
  void LockSound() override {}
  void UnlockSound() override {}

  void Shutdown() override {
    if (down_) return;
    down_ = true;
    if (int sig = EndSignal()) {
      std::fprintf(stderr, "quordemo: ended by %s\n", SignalName(sig).c_str());
    }
    recorder_.Close();
    std::fflush(stdout);
    ReleaseEndSignals();
  }

 private:
  // The recorder is the card: it takes what the card would have played by
  // this retrace. Without a recording nothing needs mixing.
  void PullSound(uint32_t n) {
    if (!card_.IsOpen() || !recorder_.RecordsAudio()) return;
    card_.PullUntilRetrace(
        n, [this](const uint8_t* pcm, size_t bytes) { recorder_.Audio(pcm, bytes); });
  }

  HostOptions options_;
  bool down_ = false;
  int64_t now_ = 0;
  int64_t start_ = 0;
  ScriptedKeys keys_;

  CardStream card_;
  Recorder recorder_;
};

}  // namespace

std::unique_ptr<pc::Host> CreateHeadlessHost(const HostOptions& options) {
  return std::make_unique<HeadlessHost>(options);
}

std::unique_ptr<pc::Host> CreateScriptedHeadlessHost(const std::string& keys, bool noSoundDevice) {
  HostOptions o;
  o.headless = true;
  o.noSoundDevice = noSoundDevice;
  std::string bad;
  if (!keyscript::Parse(keys, o.keys, bad))
    throw std::invalid_argument("bad key script item " + bad);
  return CreateHeadlessHost(o);
}

}  // namespace host
