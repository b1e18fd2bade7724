// A host that hands the machine's calls to another (the headless host unless
// given one), for tests and benchmarks that watch or replace a few of them.
// The sound device is left to the one made from it.
#pragma once

#include <memory>
#include <utility>

#include "host/scripted_headless.h"
#include "platform/host.h"

class ForwardingHost : public pc::Host {
 public:
  explicit ForwardingHost(std::unique_ptr<pc::Host> inner = nullptr) : inner_(std::move(inner)) {
    if (!inner_) inner_ = host::CreateScriptedHeadlessHost("");
  }
  int64_t Now() override { return inner_->Now(); }
  bool RealClock() const override { return inner_->RealClock(); }
  void WaitUntil(int64_t deadline) override { inner_->WaitUntil(deadline); }
  void WaitForKey() override { inner_->WaitForKey(); }
  void Pump() override { inner_->Pump(); }
  void PolledEmpty() override { inner_->PolledEmpty(); }
  void RetraceBegins(const pc::Snapshot& snap) override { inner_->RetraceBegins(snap); }
  void ModeSet(int mode) override { inner_->ModeSet(mode); }
  void Retrace(const pc::Snapshot& snap) override { inner_->Retrace(snap); }
  void TextChanged(const pc::TextView& view) override { inner_->TextChanged(view); }
  void TeletypeOutput(const char* text, int length) override {
    inner_->TeletypeOutput(text, length);
  }
  void Shutdown() override { inner_->Shutdown(); }

 protected:
  std::unique_ptr<pc::Host> inner_;
};
