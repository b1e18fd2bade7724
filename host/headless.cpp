#include "host/headless.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/framelog.h"
#include "host/keyscript.h"
#include "host/recorder.h"
#include "host/signals.h"

namespace host {
namespace {

// A script that is used up while the program still polls for keys would
// otherwise run for ever on the virtual clock: after this many retraces of
// fruitless polling (30 s) the run ends the Ctrl-Break way.
constexpr uint32_t kIdleRetraces = 2103;

class HeadlessHost final : public pc::Host {
 public:
  explicit HeadlessHost(const HostOptions& o) : options_(o), items_(o.keys), recorder_(o) {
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
    if (next_ >= items_.size()) {
      EndScript("the program waits for a key");
      return;
    }
    const keyscript::Item& item = items_[next_];
    // A plain item, or a timed one already due, is what this wait reads.
    if (item.when == keyscript::When::kOnWait || DueAt(item) <= retrace_) {
      Enter(item, retrace_);
      return;
    }
    // The clock moves on to the retrace at which the key is due.
    WaitUntil(pc::RetraceStart(DueAt(item)));
  }

  void Pump() override {}

  void PolledEmpty() override {
    bool timedAhead = next_ < items_.size() && items_[next_].when != keyscript::When::kOnWait;
    if (timedAhead) {
      idleSince_ = retrace_;
      return;
    }
    if (retrace_ - idleSince_ <= kIdleRetraces) return;
    if (next_ < items_.size()) {
      std::string why = std::to_string(items_.size() - next_) +
                        (items_.size() - next_ == 1 ? " item" : " items") +
                        " left; the program only polls for keys here";
      EndScript(why.c_str());
    } else {
      EndScript("the program polls for keys");
    }
  }

  void RetraceBegins(const pc::Snapshot& snap) override {
    uint32_t n = retrace_ = snap.retrace;
    framelog::Retrace(snap);
    // Every retrace is recorded, also those that passed in a stall of the
    // real clock: the video keeps the sound's length.
    recorder_.Frame(snap);
    while (next_ < items_.size() && items_[next_].when != keyscript::When::kOnWait &&
           DueAt(items_[next_]) <= n) {
      Enter(items_[next_], n);
    }
  }

  void ModeSet(int) override {}

  void Retrace(const pc::Snapshot& snap) override { PullSound(snap.retrace); }

  void TextChanged(const pc::TextView&) override {}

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
    format_ = format;
    pull_ = pull;
    user_ = user;
    soundFrom_ = retrace_;
    pulledFrames_ = 0;
    recorder_.OpenAudio(format);
    return true;
  }

  void CloseSound() override {
    pull_ = nullptr;
    recorder_.CloseAudio();
  }
  void LockSound() override {}
  void UnlockSound() override {}

  void Shutdown() override {
    if (down_) return;
    down_ = true;
    if (int sig = EndSignal()) {
      const char* name = sigabbrev_np(sig);
      std::fprintf(stderr, "quordemo: ended by SIG%s\n", name ? name : "?");
    }
    recorder_.Close();
    std::fflush(stdout);
    ReleaseEndSignals();
  }

 private:
  uint32_t DueAt(const keyscript::Item& item) const {
    return item.when == keyscript::When::kAtRetrace ? item.n : lastEntered_ + item.n;
  }

  void Enter(const keyscript::Item& item, uint32_t n) {
    if (item.isBreak) {
      pc::Input({pc::InputEvent::kBreak});
    } else {
      pc::Input({pc::InputEvent::kKey, item.ascii, item.scan});
    }
    lastEntered_ = n;
    idleSince_ = n;
    next_++;
  }

  void EndScript(const char* why) {
    std::fprintf(stderr, "quordemo: key script %s at retrace %u (%s): Ctrl-Break\n",
                 next_ < items_.size() ? "stuck" : "used up", retrace_, why);
    pc::Input({pc::InputEvent::kBreak});
    idleSince_ = retrace_;
  }

  // The recorder is the card: it takes what the card would have played by
  // this retrace. Without a recording nothing needs mixing.
  void PullSound(uint32_t n) {
    if (!pull_ || !recorder_.RecordsAudio()) return;
    double seconds = static_cast<double>(n - soundFrom_) / pc::kRetraceHz;
    auto due = static_cast<int64_t>(seconds * format_.rate);
    int frameBytes = format_.channels * format_.bits / 8;
    while (pulledFrames_ < due) {
      int frames = static_cast<int>(std::min<int64_t>(due - pulledFrames_, 1024));
      buffer_.resize(static_cast<size_t>(frames * frameBytes));
      pull_(user_, buffer_.data(), frames * frameBytes);
      recorder_.Audio(buffer_.data(), buffer_.size());
      pulledFrames_ += frames;
    }
  }

  HostOptions options_;
  bool down_ = false;
  int64_t now_ = 0;
  uint32_t retrace_ = 0;  // the last retrace begun
  int64_t start_ = 0;
  std::vector<keyscript::Item> items_;
  size_t next_ = 0;
  uint32_t lastEntered_ = 0;
  uint32_t idleSince_ = 0;

  pc::SoundFormat format_{};
  pc::SoundPull pull_ = nullptr;
  void* user_ = nullptr;
  uint32_t soundFrom_ = 0;
  int64_t pulledFrames_ = 0;
  std::vector<uint8_t> buffer_;
  Recorder recorder_;
};

}  // namespace

std::unique_ptr<pc::Host> CreateHeadlessHost(const HostOptions& options) {
  return std::make_unique<HeadlessHost>(options);
}

}  // namespace host
