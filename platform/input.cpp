// The one way into the machine from a host (platform/host.h).
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/pc.h"

namespace pc {

bool Input(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::kKey:
      return keyboard::StoreKey(event.ascii, event.scan);
    case InputEvent::kBreak:
      // Succeeds even when 15 keys are waiting: SignalBreak empties the ring before it stores its
      // own empty keystroke.
      keyboard::SignalBreak();
      return true;
    case InputEvent::kTerminate:
      dos::RequestTermination();
      return true;
    case InputEvent::kDisplayLost:
      NoteDisplayLost();
      dos::RequestTermination();
      return true;
  }
  // Reached only by a kind outside the enumeration, since every case above returns.
  return false;
}

bool TerminationPending() {
  return dos::TerminationRequested();
}

}  // namespace pc
