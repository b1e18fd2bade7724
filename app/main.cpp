// quordemo: Quorlax Promo - Vantor `96.
// The one file that knows all three floors: it reads the host options, makes
// the host they ask for, hands it to the emulated PC and runs the show on it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "demo/demo.h"
#include "host/framelog.h"
#include "host/options.h"
#include "host/select.h"
#include "platform/dos.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  int code = 0;
  host::HostOptions options;
  if (!host::ParseOptions(argc, argv, options, code)) return code;
  std::unique_ptr<pc::Host> machineHost = host::CreateHost(options);
  if (!machineHost) return 1;
  if (!options.frameLogFile.empty() && !framelog::Open(options.frameLogFile)) {
    std::fprintf(stderr, "quordemo: %s: %s\n", options.frameLogFile.c_str(), std::strerror(errno));
    machineHost->Shutdown();
    return 1;
  }
  if (!pc::StartUp(std::move(machineHost),
                   {options.traceFile, options.dumpTextFile, options.seed, options.headless})) {
    pc::PowerOff(1);
    framelog::Close();
    return 1;
  }
  try {
    StartUpSteps();
    RunDemo();
    dos::Halt(0);
  } catch (const dos::ProgramEnd& end) {
    code = end.code;
  }
  code = pc::PowerOff(code);
  if (!framelog::Close()) {
    std::fprintf(stderr, "quordemo: %s: %s\n", options.frameLogFile.c_str(), std::strerror(errno));
    if (code == 0) code = 1;
  }
  return code;
}
