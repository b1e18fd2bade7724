// In the page there is one backend: the web host. --headless runs it on the
// virtual clock (the page's test hook) with scripted keys.
#include "host/select.h"

#include <emscripten.h>

#include "host/web/web_host.h"
#include "platform/host.h"

EM_JS(void, quor_refused, (int code), { Module.quor.finished(code); });

namespace host {

std::unique_ptr<pc::Host> CreateHost(const HostOptions& options) {
  // The page cannot start ffmpeg: a video asked for would be an empty file.
  // The run ends before it starts, with 2, the page told so.
  if (!options.recordVideoFile.empty()) {
    quor_refused(2);  // first: the line below is what the page shows
    pc::OutputFailed(options.recordVideoFile.c_str(), "the web page cannot run ffmpeg");
  }
  return CreateWebHost(options);
}

// The page plays through the browser's one output; there is none to choose.
int ListAudioDevices() {
  return 0;
}

}  // namespace host
