/*
 * Writes PCM behind a 44-byte WAV header whose two size fields stay zero until Close, when the
 * length is known. The file pointer is also the state: Open sets it, and a failure reports, closes
 * and clears it, so that later Write and Close calls return at once.
 */
#include "host/record/wav_writer.h"

#include <cerrno>
#include <cstring>

#include "host/record/outputs.h"
#include "platform/host.h"

namespace host {
namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int rate, int channels, int bits) {
  // Finishes a file still open while path_ still names it.
  Close();
  path_ = path;
  file_ = OpenOutput(path);
  if (!file_) {
    pc::OutputFailed(path.c_str(), std::strerror(errno));
    return false;
  }
  dataBytes_ = 0;
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, static_cast<uint16_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  // 44100 Hz, 2 channels and 16 bits give 176400 bytes a second, in blocks of 4.
  Put32(h + 28, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(h + 32, static_cast<uint16_t>(channels * bits / 8));
  Put16(h + 34, static_cast<uint16_t>(bits));
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
    Fail();
    return false;
  }
  return true;
}

void WavWriter::Fail() {
  // Reported before fclose, which may change errno.
  pc::OutputFailed(path_.c_str(), std::strerror(errno));
  std::fclose(file_);
  file_ = nullptr;
}

void WavWriter::Write(const uint8_t* data, size_t bytes) {
  if (!file_) return;
  if (std::fwrite(data, 1, bytes, file_) != bytes) {
    Fail();
    return;
  }
  dataBytes_ += static_cast<uint32_t>(bytes);
}

void WavWriter::Close() {
  if (!file_) return;
  // Write errors must show here, because a failing fseek below is taken for a pipe.
  if (std::fflush(file_) != 0) {
    Fail();
    return;
  }
  // A pipe cannot go back to the header; a file must get its sizes.
  if (std::fseek(file_, 4, SEEK_SET) == 0) {
    uint8_t v[4];
    // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036 here and 1000 at
    // offset 40.
    Put32(v, 36 + dataBytes_);
    bool ok = std::fwrite(v, 1, 4, file_) == 4;
    Put32(v, dataBytes_);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(v, 1, 4, file_) == 4;
    if (!ok || std::fflush(file_) != 0) {
      Fail();
      return;
    }
  }
  if (std::fclose(file_) != 0) pc::OutputFailed(path_.c_str(), std::strerror(errno));
  file_ = nullptr;
}

}  // namespace host
