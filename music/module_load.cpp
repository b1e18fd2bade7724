#include "music/module_load.h"

#include "music/mod_format.h"
#include "music/module_check.h"
#include "music/module_trial.h"
#include "platform/files.h"

namespace {

// libxmp copies what it needs; the bytes may go once it has loaded them.
bool LoadIntoContext(xmp_context context, std::vector<uint8_t> bytes) {
  MendModuleHeader(bytes);
  if (!ReadAsMod(bytes)) return false;
  return xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0;
}

// libxmp 4.5 refuses 15-instrument modules of the plain kind and "OCTA",
// and its tracker guess decides whether the restart byte counts ("M!K!",
// "4CHN" and "CD81" lose it). The module is handed over in a form it loads,
// and the restart position is put back before the song is scanned again.
bool LoadLayout(xmp_context context, const ModuleLayout& layout, const std::vector<uint8_t>& file) {
  auto size = static_cast<uint32_t>(file.size());
  if (layout.instruments == 15) return LoadIntoContext(context, WidenOldModule(file.data(), size));
  if (LoadIntoContext(context, file)) return true;
  return !layout.startrekker8 &&
         LoadIntoContext(context, WithPlainSignature(file.data(), size, layout.channels));
}

}  // namespace

bool ReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Opening never waits (a FIFO without a writer), and only a regular file
  // is a module: a FIFO, a device or a directory is none.
  int fd = files::OpenForReading(path);
  if (fd < 0) return false;
  uint64_t size = 0;
  if (!files::Size(fd, size) || size > kModuleSizeLimit) {
    files::Close(fd);
    return false;
  }
  bytes.clear();
  constexpr size_t kChunk = 64 * 1024;
  bool whole = false;
  for (;;) {
    size_t had = bytes.size();
    bytes.resize(had + kChunk);
    long n = files::Read(fd, bytes.data() + had, kChunk);
    bytes.resize(had + static_cast<size_t>(n > 0 ? n : 0));
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    // A file that grows while it is read is held to the limit too.
    if (bytes.size() > kModuleSizeLimit) break;
  }
  files::Close(fd);
  return whole;
}

int LoadModuleBytes(xmp_context context, const std::vector<uint8_t>& file) {
  if (file.size() > kModuleSizeLimit) return 0;
  ModuleLayout layout = ReadModuleLayout(file.data(), static_cast<uint32_t>(file.size()));
  if (!layout.valid || !LoadLayout(context, layout, file)) return 0;
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  if (info.mod->rst != layout.restart) {
    info.mod->rst = layout.restart;
    // The scan marks where the song ends and starts over, which the
    // repeat-0 stop relies on.
    xmp_scan_module(context);
  }
  if (!MendLoadedModule(*info.mod)) {
    xmp_release_module(context);
    return 0;
  }
  return info.mod->chn;
}

namespace {

// Mixes what the context has loaded; answers the bytes mixed, -1 when libxmp
// would not start.
long Mix(xmp_context context, int seconds, bool eightBit, std::vector<uint8_t>* pcm) {
  long mixed = -1;
  int format = eightBit ? XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO : 0;
  long perSecond = eightBit ? 44100 : 44100 * 4;
  if (xmp_start_player(context, 44100, format) == 0) {
    xmp_set_player(context, XMP_PLAYER_INTERP, eightBit ? XMP_INTERP_LINEAR : XMP_INTERP_SPLINE);
    mixed = 0;
    xmp_frame_info info;
    while (mixed < seconds * perSecond && xmp_play_frame(context) == 0) {
      xmp_get_frame_info(context, &info);
      if (info.buffer_size <= 0) break;
      mixed += info.buffer_size;
      if (pcm) {
        auto* bytes = static_cast<const uint8_t*>(info.buffer);
        pcm->insert(pcm->end(), bytes, bytes + info.buffer_size);
      }
    }
    xmp_end_player(context);
  }
  return mixed;
}

}  // namespace

long TryModuleAlone(const uint8_t* data, size_t size, int seconds, bool eightBit,
                    std::vector<uint8_t>* pcm) {
  xmp_context context = xmp_create_context();
  if (!context) return -1;
  long mixed = -1;
  std::vector<uint8_t> bytes(data, data + size);
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    mixed = Mix(context, seconds, eightBit, pcm);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return mixed;
}

long TryModule(const uint8_t* data, size_t size, int seconds, bool eightBit,
               std::vector<uint8_t>* pcm) {
  if (size > kModuleSizeLimit) return -1;
  xmp_context context = xmp_create_context();
  if (!context) return -1;
  long mixed = -1;
  if (LoadModuleBytes(context, std::vector<uint8_t>(data, data + size)) > 0) {
    mixed = Mix(context, seconds, eightBit, pcm);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return mixed;
}
