// The emulated PC for a fuzz target: the headless host, but the keys the
// program waits for come from the fuzz input, and once they are used up the
// program is told to end. Every run starts from a fresh machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/headless.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/retrace.h"
#include "platform/vga.h"

namespace fuzz {

class KeyFeedHost final : public pc::Host {
 public:
  KeyFeedHost(const uint8_t* keys, size_t count)
      : inner_(host::CreateHeadlessHost(HeadlessOptions())), keys_(keys), left_(count) {}

  int64_t Now() override { return inner_->Now(); }
  bool RealClock() const override { return false; }
  void WaitUntil(int64_t deadline) override { inner_->WaitUntil(deadline); }
  // A byte is a key with that character; 0xE0 and the byte after it are the
  // extended key of that scan code.
  void WaitForKey() override {
    if (left_ == 0) {
      pc::Input({pc::InputEvent::kTerminate});
      return;
    }
    uint8_t b = Next();
    if (b == 0xE0 && left_ > 0) {
      pc::Input({pc::InputEvent::kKey, 0, Next()});
    } else {
      pc::Input({pc::InputEvent::kKey, b, 0});
    }
  }
  void Pump() override {}
  void ModeSet(int mode) override { inner_->ModeSet(mode); }
  void Retrace(const pc::Snapshot& snap) override { inner_->Retrace(snap); }
  void TextChanged(const pc::TextView& view) override { inner_->TextChanged(view); }
  void TeletypeOutput(const char*, int) override {}
  bool OpenSound(const pc::SoundFormat&, pc::SoundPull, void*) override { return false; }
  void CloseSound() override {}
  void LockSound() override {}
  void UnlockSound() override {}
  void Shutdown() override { inner_->Shutdown(); }

 private:
  static host::HostOptions HeadlessOptions() {
    host::HostOptions o;
    o.headless = true;
    o.noSoundDevice = true;
    return o;
  }
  uint8_t Next() {
    left_--;
    return *keys_++;
  }
  std::unique_ptr<pc::Host> inner_;
  const uint8_t* keys_;
  size_t left_;
};

// A fresh machine whose keys are `keys`.
inline void FreshPc(const uint8_t* keys = nullptr, size_t count = 0) {
  pc::ResetMachine(std::make_unique<KeyFeedHost>(keys, count));
}

// Runs a part of the program; a program end (the run-time error report, a
// termination) is one of the ways it may finish.
template <typename F>
void RunToEnd(F&& part) {
  try {
    part();
  } catch (const dos::ProgramEnd&) {
  }
}

}  // namespace fuzz
