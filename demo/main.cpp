// quordemo: Quorlax Promo - Vantor `96.
#include "demo/demo.h"
#include "platform/dos.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  int code = 0;
  if (!pc::StartUp(argc, argv, code)) return code;
  try {
    StartUpSteps();
    RunDemo();
    dos::Halt(0);
  } catch (const dos::ProgramEnd& end) {
    // A ProgramEnd thrown by the steps above ends up here, so PowerOff still runs and receives its
    // code.
    code = end.code;
  }
  pc::PowerOff(code);
  return code;
}
