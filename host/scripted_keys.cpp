#include "host/scripted_keys.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/retrace.h"

namespace host {
namespace {

// Retraces of fruitless polling (30 s) after the script is used up.
constexpr uint32_t kIdleRetraces = 2103;

}  // namespace

ScriptedKeys::ScriptedKeys(const std::string& script) {
  std::string error;
  keyscript::Parse(script, items_, error);
}

void ScriptedKeys::RetraceBegins(uint32_t n) {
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
  if (item.when == keyscript::When::kOnWait) {
    Enter(item, retrace::Count());
    return 0;
  }
  // A key due at a retrace already begun (only "@0" before the first one)
  // enters at the next.
  uint32_t due = DueAt(item);
  return due > retrace::Count() ? due : retrace::Count() + 1;
}

void ScriptedKeys::PolledEmpty() {
  bool timedAhead = next_ < items_.size() && items_[next_].when != keyscript::When::kOnWait;
  if (timedAhead) {
    idleSince_ = retrace::Count();
    return;
  }
  if (retrace::Count() - idleSince_ > kIdleRetraces) EndScript("the program polls for keys");
}

uint32_t ScriptedKeys::DueAt(const keyscript::Item& item) const {
  return item.when == keyscript::When::kAtRetrace ? item.n : lastEntered_ + item.n;
}

void ScriptedKeys::Enter(const keyscript::Item& item, uint32_t n) {
  if (item.isBreak) {
    keyboard::SignalBreak();
  } else {
    keyboard::StoreKey(item.ascii, item.scan);
  }
  lastEntered_ = n;
  idleSince_ = n;
  next_++;
}

void ScriptedKeys::EndScript(const char* why) {
  std::fprintf(stderr, "quordemo: key script used up at retrace %u (%s): Ctrl-Break\n",
               retrace::Count(), why);
  keyboard::SignalBreak();
  idleSince_ = retrace::Count();
}

}  // namespace host
