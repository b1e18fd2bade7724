#include "platform/keyboard.h"

#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/retrace.h"
#include "platform/trace.h"

namespace keyboard {
namespace {

// The BIOS ring of 16 words holds 15 keystrokes: one slot stays empty so that
// head == tail means "empty".
struct Keystroke {
  uint8_t ascii, scan;
};
Keystroke Ring[kBufferKeys + 1];
int Head = 0, Tail = 0;
int PendingScan = -1;  // second byte of an extended key, for the next ReadKey
bool Break = false;

bool Empty() {
  return Head == Tail;
}

}  // namespace

bool StoreKey(uint8_t ascii, uint8_t scan) {
  int next = (Tail + 1) % (kBufferKeys + 1);
  if (next == Head) return false;  // full: the BIOS beeps and drops the key
  Ring[Tail] = {ascii, scan};
  Tail = next;
  return true;
}

void SignalBreak() {
  // The BIOS empties the buffer and leaves one empty keystroke in it: a key
  // test answers true, and the key read that follows is where the run-time
  // library acts on the break.
  Break = true;
  Head = Tail = 0;
  PendingScan = -1;
  StoreKey(0, 0);
}

bool BreakPending() {
  return Break;
}

void CheckBreak() {
  if (!Break) return;
  Break = false;
  console::WriteRaw("^C\r\n");
  dos::Halt(255);
}

bool KeyPressed() {
  dos::CheckTermination();
  pc::TheHost().Pump();
  if (PendingScan >= 0 || !Empty()) return true;
  pc::TheHost().PolledEmpty();
  dos::CheckTermination();
  return PendingScan >= 0 || !Empty();
}

namespace {
uint8_t TakeKey() {
  CheckBreak();
  uint8_t code;
  if (PendingScan >= 0) {
    code = static_cast<uint8_t>(PendingScan);
    PendingScan = -1;
  } else {
    pc::TheHost().Pump();
    while (Empty()) {
      dos::CheckTermination();
      CheckBreak();
      pc::TheHost().WaitForKey();
      retrace::CatchUp();
    }
    dos::CheckTermination();
    CheckBreak();
    Keystroke k = Ring[Head];
    Head = (Head + 1) % (kBufferKeys + 1);
    code = k.ascii;
    if (k.ascii == 0) PendingScan = k.scan;
  }
  return code;
}
}  // namespace

uint8_t ReadKey() {
  uint8_t code = TakeKey();
  trace::Event("key " + std::to_string(code));
  return code;
}

uint8_t ReadKeyForLine() {
  return TakeKey();
}

int Waiting() {
  return (Tail - Head + kBufferKeys + 1) % (kBufferKeys + 1) + (PendingScan >= 0 ? 1 : 0);
}

void ResetForTest() {
  Head = Tail = 0;
  PendingScan = -1;
  Break = false;
}

}  // namespace keyboard
