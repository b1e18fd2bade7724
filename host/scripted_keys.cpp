#include "host/scripted_keys.h"

#include <cstdio>
#include <string>

#include "platform/host.h"

namespace host {
namespace {

// A script that is used up while the program still polls for keys would
// otherwise run for ever on the virtual clock: after this many retraces of
// fruitless polling (30 s) the run ends the Ctrl-Break way.
constexpr uint32_t kIdleRetraces = 2103;

}  // namespace

void ScriptedKeys::RetraceBegins(uint32_t n) {
  retrace_ = n;
  while (next_ < items_.size() && items_[next_].when != keyscript::When::kOnWait &&
         DueAt(items_[next_]) <= n) {
    Enter(items_[next_], n);
  }
}

uint32_t ScriptedKeys::WaitForKey() {
  if (next_ >= items_.size()) {
    EndScript("the program waits for a key");
    return 0;
  }
  const keyscript::Item& item = items_[next_];
  // A plain item, or a timed one already due, is what this wait reads.
  if (item.when == keyscript::When::kOnWait || DueAt(item) <= retrace_) {
    Enter(item, retrace_);
    return 0;
  }
  return DueAt(item);
}

void ScriptedKeys::PolledEmpty() {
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

uint32_t ScriptedKeys::DueAt(const keyscript::Item& item) const {
  return item.when == keyscript::When::kAtRetrace ? item.n : lastEntered_ + item.n;
}

void ScriptedKeys::Enter(const keyscript::Item& item, uint32_t n) {
  if (item.isBreak) {
    pc::Input({pc::InputEvent::kBreak});
  } else {
    pc::Input({pc::InputEvent::kKey, item.ascii, item.scan});
  }
  lastEntered_ = n;
  idleSince_ = n;
  next_++;
}

void ScriptedKeys::EndScript(const char* why) {
  std::fprintf(stderr, "quordemo: key script %s at retrace %u (%s): Ctrl-Break\n",
               next_ < items_.size() ? "stuck" : "used up", retrace_, why);
  pc::Input({pc::InputEvent::kBreak});
  idleSince_ = retrace_;
}

}  // namespace host
