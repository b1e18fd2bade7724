// The web page as the PC's machine. The show runs on the page's one thread;
// every wait hands the thread back to the browser (Asyncify) until its
// deadline, and the page's script draws the newest picture on its animation
// frames, turns key presses into keystrokes and plays the card's PCM.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/card_stream.h"
#include "host/record/framelog.h"
#include "host/record/wav_recording.h"
#include "host/scripted_keys.h"
#include "host/web/dom_keys.h"
#include "host/web/web_picture.h"
#include "platform/host.h"

// The page's side (host/web/page.js).
EM_ASYNC_JS(void, quor_sleep_ms, (double ms), { await Module.quor.sleep(ms); });
EM_ASYNC_JS(void, quor_wait_key_ms, (double ms), { await Module.quor.waitKey(ms); });
EM_JS(bool, quor_open_audio, (int rate, int channels),
      { return Module.quor.openAudio(rate, channels); });
EM_JS(void, quor_close_audio, (), { Module.quor.closeAudio(); });
EM_JS(int, quor_audio_wanted, (), { return Module.quor.audioWanted(); });
EM_JS(void, quor_push_audio, (const uint8_t* data, int bytes, int bits, int channels),
      { Module.quor.pushAudio(data, bytes, bits, channels); });
EM_JS(void, quor_teletype, (const char* text, int length),
      { Module.quor.teletype(UTF8ToString(text, length)); });
EM_JS(void, quor_finished, (int code), { Module.quor.finished(code); });
EM_JS(void, quor_retrace_seen, (uint32_t n, double us), { Module.quor.retraceSeen(n, us); });
EM_JS(void, quor_key_taken, (uint32_t n, int ascii, int scan, bool isBreak),
      { Module.quor.keyTaken(n, ascii, scan, isBreak); });

namespace host {
namespace {

// The longest the page goes without a turn of the browser while the show
// runs on the virtual clock or polls the keyboard without waiting.
constexpr double kMaxBusyMs = 16;
// The longest one key wait sleeps before the platform looks again.
constexpr double kKeyWaitMs = 100;
// Keys given and not yet looked at, told of with their retrace.
constexpr size_t kKeysHeld = 64;

class WebHost;
WebHost* Current = nullptr;

// The machine stands still while the page is hidden: its clock is the page's
// time less the time spent hidden (set by web_pause, before or after the
// host is made).
double PausedAt = -1;  // page time when it was hidden, or -1
double PausedTotal = 0;

double RunningMs() {
  return (PausedAt >= 0 ? PausedAt : emscripten_get_now()) - PausedTotal;
}

class WebHost final : public pc::Host {
 public:
  explicit WebHost(const HostOptions& o)
      : scripted_(o.headless),
        virtual_(o.headless && !o.realtime),
        keys_(o.keys),
        noSound_(o.noSoundDevice) {
    // On the retrace clock from retrace 0, as every host records.
    if (!o.recordAudioFile.empty()) wav_.Open(o.recordAudioFile, 0);
    start_ = RunningMs();
    lastTurn_ = emscripten_get_now();
    Current = this;
  }
  ~WebHost() override {
    if (Current == this) Current = nullptr;
  }

  int64_t Now() override {
    if (virtual_) return now_;
    return static_cast<int64_t>(std::floor((RunningMs() - start_) * 1000.0));
  }
  bool RealClock() const override { return !virtual_; }

  void WaitUntil(int64_t deadline) override {
    if (virtual_) {
      if (deadline > now_) now_ = deadline;
      TakeTurnIfBusy();
      return;
    }
    for (;;) {
      FeedSound();
      int64_t left = deadline - Now();
      if (left <= 0) break;
      Sleep(static_cast<double>(left) / 1000.0);
    }
  }

  void WaitForKey() override {
    if (scripted_) {
      uint32_t due = keys_.WaitForKey();
      if (due) WaitUntil(pc::RetraceStart(due));
      return;
    }
    FeedSound();
    quor_wait_key_ms(kKeyWaitMs);
    lastTurn_ = emscripten_get_now();
    // The platform brings the retraces up to now before it reads the key.
    KeysSeenAt(pc::LastRetraceBegunAt(Now()));
  }

  void Pump() override {
    TakeTurnIfBusy();
    KeysSeenAt(lastBegun_);
  }

  void PolledEmpty() override {
    if (scripted_) keys_.PolledEmpty();
  }

  void RetraceBegins(const pc::Snapshot& snap) override {
    lastBegun_ = snap.retrace;
    framelog::Retrace(snap);
    keys_.RetraceBegins(snap.retrace);
    next_ = snap.retrace + 1;
  }

  void ModeSet(int mode) override { picture_.ModeSet(mode); }

  void Retrace(const pc::Snapshot& snap) override {
    picture_.Retrace(snap);
    if (virtual_) {
      PullSoundAt(snap.retrace);
    } else {
      quor_retrace_seen(snap.retrace, static_cast<double>(snap.time));
    }
  }

  void TextChanged(const pc::TextView& view) override { picture_.TextChanged(view); }

  void TeletypeOutput(const char* text, int length) override { quor_teletype(text, length); }

  bool OpenSound(const pc::SoundFormat& format, pc::SoundPull pull, void* user) override {
    if (noSound_) return false;
    if (!virtual_ && !quor_open_audio(format.rate, format.channels)) return false;
    card_.Open(format, pull, user, keys_.Retrace());
    if (wav_.IsOpen()) wav_.Sound().CardOpened(format, keys_.Retrace());
    return true;
  }

  void CloseSound() override {
    card_.Close();
    if (!virtual_) quor_close_audio();
    if (wav_.IsOpen()) wav_.Sound().CardClosed();
  }
  void LockSound() override {}
  void UnlockSound() override {}

  // The page reads the recording once told the program has ended: it is
  // whole by then.
  void ProgramEnds(int exitCode) override {
    wav_.Close(next_);
    quor_finished(exitCode);
  }

  void Shutdown() override {
    CloseSound();
    wav_.Close(next_);
    std::fflush(stdout);
    std::fflush(stderr);
  }

  WebPicture& Picture() { return picture_; }

  // A key from the person (a key event, the phone keyboard's text, a button,
  // a tap) has entered the machine.
  // (A program that no longer reads keys is told of no more than a few.)
  void KeyGiven(const WebKey& key) {
    if (given_.size() < kKeysHeld) given_.push_back(key);
  }

 private:
  void Sleep(double ms) {
    quor_sleep_ms(ms);
    lastTurn_ = emscripten_get_now();
  }

  void TakeTurnIfBusy() {
    if (emscripten_get_now() - lastTurn_ >= kMaxBusyMs) Sleep(0);
  }

  // The card's interrupt: the page asks for as many frames as keep its
  // queue ahead of the speakers, and gets them mixed now.
  void FeedSound() {
    if (!card_.IsOpen()) return;
    int wanted = quor_audio_wanted();
    if (wanted <= 0) return;
    const pc::SoundFormat& f = card_.Format();
    card_.Pull(wanted, [this, &f](const uint8_t* pcm, size_t bytes) {
      quor_push_audio(pcm, static_cast<int>(bytes), f.bits, f.channels);
      if (wav_.IsOpen()) wav_.Sound().Card(pcm, bytes);
    });
  }

  // On the virtual clock the card plays what it would have played by this
  // retrace, as on the headless host.
  void PullSoundAt(uint32_t n) {
    if (!card_.IsOpen() || !wav_.IsOpen()) return;
    card_.PullUntilRetrace(
        n, [this](const uint8_t* pcm, size_t bytes) { wav_.Sound().Card(pcm, bytes); });
  }

  // The page is told at which retrace the program first looked at each key
  // the person gave: the retrace a key script would name for it (the tests
  // replay a run by touch natively that way).
  void KeysSeenAt(uint32_t n) {
    for (const WebKey& k : given_) quor_key_taken(n, k.ascii, k.scan, k.action == WebKey::kBreak);
    given_.clear();
  }

  bool scripted_;  // keys from a --keys script (--headless)
  bool virtual_;   // the virtual clock (--headless without --realtime)
  ScriptedKeys keys_;
  bool noSound_;
  double start_ = 0;
  double lastTurn_ = 0;
  int64_t now_ = 0;
  uint32_t lastBegun_ = 0;
  std::vector<WebKey> given_;
  WebPicture picture_;

  CardStream card_;
  WavRecording wav_;
  uint32_t next_ = 0;  // the retrace after the last begun
};

// The page's script writes a key event's code and key strings here.
char KeyCode[32];
char KeyName[32];

// A keystroke for the machine. Answers what became of it: 0 not for the PC,
// 1 stored (or dropped by a full buffer), 2 Ctrl-Break, 3 full screen.
int Give(const WebKey& k) {
  switch (k.action) {
    case WebKey::kStore:
      pc::Input({pc::InputEvent::kKey, k.ascii, k.scan});
      break;
    case WebKey::kBreak:
      pc::Input({pc::InputEvent::kBreak});
      break;
    case WebKey::kToggleFullscreen:
      return 3;
    case WebKey::kNone:
      return 0;
  }
  if (Current) Current->KeyGiven(k);
  return k.action == WebKey::kBreak ? 2 : 1;
}

}  // namespace

std::unique_ptr<pc::Host> CreateWebHost(const HostOptions& options) {
  return std::make_unique<WebHost>(options);
}

}  // namespace host

// Called by the page's script; none of them waits.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_key_code() {
  return host::KeyCode;
}
EMSCRIPTEN_KEEPALIVE char* web_key_name() {
  return host::KeyName;
}

// A key press, its strings written above. Answers as Give() above.
EMSCRIPTEN_KEEPALIVE int web_key(int ctrl, int shift, int alt, int altGraph) {
  host::KeyCode[sizeof host::KeyCode - 1] = 0;
  host::KeyName[sizeof host::KeyName - 1] = 0;
  host::DomKey key{host::KeyCode, host::KeyName, ctrl != 0, shift != 0, alt != 0, altGraph != 0};
  return host::Give(host::TranslateDomKey(key));
}

// One character the phone's keyboard typed, written where the key name goes
// ("\n" a line break, "\b" a deletion). Answers as web_key.
EMSCRIPTEN_KEEPALIVE int web_typed() {
  host::KeyName[sizeof host::KeyName - 1] = 0;
  return host::Give(host::TranslateTypedText(host::KeyName));
}

// A tap on the picture.
EMSCRIPTEN_KEEPALIVE int web_tap() {
  return host::Give(host::TapKey());
}

// The page is hidden (1) or shown again (0): the machine's clock stops and
// goes on where it stopped; the page's script holds the program's waits.
EMSCRIPTEN_KEEPALIVE void web_pause(int hidden) {
  double now = emscripten_get_now();
  if (hidden && host::PausedAt < 0) {
    host::PausedAt = now;
  } else if (!hidden && host::PausedAt >= 0) {
    host::PausedTotal += now - host::PausedAt;
    host::PausedAt = -1;
  }
}

// The picture for an animation frame at page time `ms`: the RGBA pixels when
// they changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture(double ms) {
  return host::Current ? host::Current->Picture().Render(ms) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int web_picture_width() {
  return host::Current ? host::Current->Picture().Width() : 0;
}
EMSCRIPTEN_KEEPALIVE int web_picture_height() {
  return host::Current ? host::Current->Picture().Height() : 0;
}
}
