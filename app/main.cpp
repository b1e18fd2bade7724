// quordemo: Quorlax Promo - Vantor `96.
// The one file that knows all three floors: it reads the host options, makes
// the host they ask for, hands it to the emulated PC and runs the show on it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/options.h"
#include "host/record/framelog.h"
#include "host/record/outputs.h"
#include "host/select.h"
#include "host/settings_file.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/pc.h"

namespace {

// A run that ends before the show: the host (not yet the PC's, or the PC's
// when none is left here) gives back what it changed, and no output is left
// behind.
int EndBeforeTheShow(std::unique_ptr<pc::Host> notInstalled) {
  framelog::Close();
  if (notInstalled) {
    notInstalled->Shutdown();
  } else {
    pc::PowerOff(2);
  }
  host::DiscardOutputs();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  host::HostOptions options;
  // The arguments as UTF-8 (on Windows from the wide command line).
  std::vector<std::string> args;
  int bad = 0;
  if (!files::ProgramArguments(argc, argv, args, bad)) {
    files::Print(stderr, "quordemo: argument %d is no Unicode text\n", bad);
    return 2;
  }
  std::vector<char*> arg;
  for (std::string& a : args) arg.push_back(a.data());
  arg.push_back(nullptr);
  if (!host::LoadOptions(static_cast<int>(args.size()), arg.data(), options, code)) return code;
  if (options.listAudioDevices) return host::ListAudioDevices();
  // Every output is made, and none overwrites an input (the settings file
  // among them), before anything runs.
  std::vector<std::string> inputs =
      pc::InputPaths({std::begin(DataFileNames), std::end(DataFileNames)});
  if (!options.settingsFile.empty()) inputs.push_back(options.settingsFile);
  if (!host::PrepareOutputs(options, inputs)) return 2;
  // A run that cannot start leaves no output behind (and one that was there
  // as it was).
  std::unique_ptr<pc::Host> machineHost = host::CreateHost(options);
  if (!machineHost) {
    host::DiscardOutputs();
    return 1;
  }
  // The host starts its recorders (ffmpeg): one that cannot start ends the
  // run here, its line already told.
  if (pc::OutputsFailed()) return EndBeforeTheShow(std::move(machineHost));
  if (!options.frameLogFile.empty() && !framelog::Open(options.frameLogFile)) {
    host::CannotWrite(options.frameLogFile, std::strerror(errno));
    return EndBeforeTheShow(std::move(machineHost));
  }
  if (!pc::StartUp(std::move(machineHost),
                   {options.traceFile, options.dumpTextFile, options.seed})) {
    return EndBeforeTheShow(nullptr);
  }
  host::CommitOutputs();
  try {
    StartUpSteps();
    RunDemo();
    dos::Halt(0);
  } catch (const dos::ProgramEnd& end) {
    code = end.code;
  }
  framelog::Close();
  return pc::PowerOff(code);
}
