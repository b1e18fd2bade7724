#include "music/player.h"

#include <xmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "music/module_load.h"
#include "music/player_state.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/sound.h"
#include "platform/trace.h"

namespace {

// What each card kind played: the rate and sample format its DMA ran at,
// and how the mixer filled in between samples. The Gravis UltraSound mixed
// in hardware at 44.1 kHz with oversampling, which the cubic spline stands
// for. The card the player finds by itself is this machine's own device.
struct CardOutput {
  pc::SoundFormat format;
  int interpolation;
};

constexpr CardOutput Cards[] = {
    {{44100, 2, 16, 1024}, XMP_INTERP_LINEAR},  // AutoDetect
    {{22222, 1, 8, 512}, XMP_INTERP_LINEAR},    // SoundBlaster
    {{21739, 2, 8, 512}, XMP_INTERP_LINEAR},    // SoundBlasterPro
    {{44100, 2, 16, 1024}, XMP_INTERP_SPLINE},  // GravisUltraSound
};
constexpr uint16_t kLastCardKind = GravisUltraSound;

// The cards panned the Amiga channels hard left and right.
constexpr int kStereoSeparation = 100;
constexpr uint8_t kFullVolume = 64;

bool Active = false;
CardOutput Card;
xmp_context Context = nullptr;
bool Loaded = false;

// Read by the interrupt; the show changes them only under sound::Lock.
bool Started = false;  // xmp_start_player done, not yet ended
bool Playing = false;  // the interrupt mixes (false once a repeat-0 song ends)
bool StopAtEnd = false;
uint8_t MasterVolume = kFullVolume;
const uint8_t* Pending = nullptr;  // the part of the last mixed frame not yet taken
int PendingBytes = 0;
int16_t Position = 0;

int XmpFormat() {
  int format = 0;
  if (Card.format.bits == 8) format |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
  if (Card.format.channels == 1) format |= XMP_FORMAT_MONO;
  return format;
}

uint8_t SilenceByte() {
  return Card.format.bits == 8 ? 0x80 : 0x00;
}

// The player's scale ends at 64; libxmp's normal volume is 100.
int XmpVolume(uint8_t volume) {
  return volume * 100 / kFullVolume;
}

// Mixes the next tick of the song. Answers false when the song is over.
bool MixFrame() {
  if (xmp_play_frame(Context) != 0) return false;
  xmp_frame_info info;
  xmp_get_frame_info(Context, &info);
  // The first frame after the song's end already belongs to the next pass.
  if (StopAtEnd && info.loop_count > 0) return false;
  if (info.buffer_size <= 0) return false;
  Pending = static_cast<const uint8_t*>(info.buffer);
  PendingBytes = info.buffer_size;
  Position = static_cast<int16_t>(info.pos);
  return true;
}

// The card's interrupt: fills the DMA buffer with the song, or with silence.
void PlayInterrupt(void*, uint8_t* out, int bytes) {
  while (bytes > 0) {
    if (PendingBytes == 0 && Playing && !MixFrame()) Playing = false;
    if (PendingBytes == 0) {
      std::memset(out, SilenceByte(), static_cast<size_t>(bytes));
      return;
    }
    int n = std::min(bytes, PendingBytes);
    std::memcpy(out, Pending, static_cast<size_t>(n));
    out += n;
    bytes -= n;
    Pending += n;
    PendingBytes -= n;
  }
}

// Ends the playback; the caller holds the sound lock.
void EndPlayback() {
  Playing = false;
  PendingBytes = 0;
  if (Started) xmp_end_player(Context);
  Started = false;
}

void ReleaseModule() {
  sound::Lock();
  EndPlayback();
  sound::Unlock();
  if (Loaded) xmp_release_module(Context);
  Loaded = false;
}

void ReleasePlayer() {
  if (!Active) return;
  sound::Close();
  ReleaseModule();
  xmp_free_context(Context);
  Context = nullptr;
  Active = false;
}

}  // namespace

void InitPlayer(uint16_t cardKind, uint16_t basePort, uint8_t irq, uint8_t dmaOrMidiIrq) {
  trace::Event("music InitPlayer " + std::to_string(cardKind) + " " + std::to_string(basePort) +
               " " + std::to_string(irq) + " " + std::to_string(dmaOrMidiIrq));
  ReleasePlayer();
  // The port, IRQ and DMA channel only told the driver where the card sat;
  // the sound device here needs none of them.
  if (cardKind > kLastCardKind) return;
  Card = Cards[cardKind];
  Context = xmp_create_context();
  if (!Context) return;
  Playing = Started = Loaded = false;
  PendingBytes = 0;
  Position = 0;
  MasterVolume = kFullVolume;
  if (!sound::Open(Card.format, PlayInterrupt, nullptr)) {
    xmp_free_context(Context);
    Context = nullptr;
    return;
  }
  Active = true;
  dos::AddExitHook(ShutdownPlayer);
}

uint16_t LoadModule(const std::string& fileName) {
  trace::Event("music LoadModule " + fileName);
  if (!Active) return 0;
  ReleaseModule();
  std::vector<uint8_t> file;
  const std::string path = dos::ResolveName(fileName);
  errno = 0;
  bool read = ReadModuleFile(path, file);
  bool missing = !read && errno == ENOENT;
  int channels = read ? LoadModuleBytes(Context, file) : 0;
  Loaded = channels > 0;
  // There but refused: no music, and the show goes on.
  if (!Loaded && !missing) pc::NoteUnplayableMusic(path);
  return static_cast<uint16_t>(channels);
}

void SetMasterVolume(uint8_t volume) {
  trace::Event("music SetMasterVolume " + std::to_string(volume));
  if (!Active) return;
  sound::Lock();
  MasterVolume = std::min(volume, kFullVolume);
  // libxmp mixes with it from the next tick on; the rest of the tick already
  // mixed (20 ms at the usual tempo, less than a card buffer) plays out.
  if (Started) xmp_set_player(Context, XMP_PLAYER_VOLUME, XmpVolume(MasterVolume));
  sound::Unlock();
}

void StartPlaying(uint16_t repeat) {
  trace::Event("music StartPlaying " + std::to_string(repeat));
  if (!Active || !Loaded) return;
  sound::Lock();
  EndPlayback();
  if (xmp_start_player(Context, Card.format.rate, XmpFormat()) == 0) {
    // Starting resets the player's settings; the card's come after it.
    xmp_set_player(Context, XMP_PLAYER_INTERP, Card.interpolation);
    xmp_set_player(Context, XMP_PLAYER_MIX, kStereoSeparation);
    xmp_set_player(Context, XMP_PLAYER_VOLUME, XmpVolume(MasterVolume));
    Started = true;
    Playing = true;
    StopAtEnd = repeat == 0;
    Position = 0;
  }
  sound::Unlock();
}

void StopPlaying() {
  trace::Event("music StopPlaying");
  if (!Active) return;
  sound::Lock();
  EndPlayback();
  sound::Unlock();
}

void ShutdownPlayer() {
  trace::Event("music ShutdownPlayer");
  ReleasePlayer();
}

bool PlayerActive() {
  return Active;
}

bool PlayerPlaying() {
  sound::Lock();
  bool playing = Active && Playing;
  sound::Unlock();
  return playing;
}

int16_t PlayerPosition() {
  sound::Lock();
  int16_t position = Position;
  sound::Unlock();
  return position;
}

int PlayerMixVolume() {
  sound::Lock();
  int volume = Active && Started ? xmp_get_player(Context, XMP_PLAYER_VOLUME) : -1;
  sound::Unlock();
  return volume;
}
