// quordemo in a web page: the program's own start-up and show on the web
// host; the exit code goes to the page, which keeps the last picture.
#include <emscripten.h>

#include "demo/demo.h"
#include "platform/dos.h"
#include "platform/pc.h"

EM_JS(void, quor_finished, (int code), { Module.quor.finished(code); });

int main(int argc, char** argv) {
  int code = 0;
  if (pc::StartUp(argc, argv, code)) {
    try {
      StartUpSteps();
      RunDemo();
      dos::Halt(0);
    } catch (const dos::ProgramEnd& end) {
      code = end.code;
    }
    pc::PowerOff(code);
  }
  quor_finished(code);
  return code;
}
