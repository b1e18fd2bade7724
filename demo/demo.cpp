/*
 * Runs the whole show in a fixed order: sound questions, loading, picture reveal, loading screen,
 * starfield and a text-mode end screen. The steps share global buffers and flags instead of
 * passing arguments, so they depend on what earlier ones set up. The trig table, for one, is
 * allocated here, filled during the loading screen and read by the star loop.
 */
#include "demo/demo.h"

#include "demo/sound_dialog.h"
#include "effects/loading_screen.h"
#include "effects/starfield.h"
#include "effects/transitions.h"
#include "effects/trig_table.h"
#include "music/music_state.h"
#include "music/player.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/vga.h"
#include "resources/crunched_screen.h"
#include "resources/end_screen_data.h"
#include "resources/picture.h"
#include "resources/resource_table.h"
#include "video/font.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

// The trig table's block, taken here and filled by the loading screen (the
// font, the picture and the scroll text have their sizes with their readers).
constexpr uint32_t kTrigTableBytes = kTrigEntries * sizeof(TrigEntry);

void LoadPhase() {
  ResourceTable.count = 3;
  SetResourceName(1, DataFileNames[0]);
  SetResourceName(2, DataFileNames[1]);
  SetResourceName(3, DataFileNames[2]);
  FontBuffer = static_cast<uint8_t*>(dos::GetMem(kFontBytes));
  LoadResource(1, FontBuffer, kFontBytes);
  AllocVirtualScreen();
  // Needs the buffer allocated just above; PictureReveal later copies the picture from it to the
  // display.
  LoadPicture(2, VirtualScreen, true);
  ClearBuffer(VgaFrame, 255);
  SavePalette();
  ScrollText = static_cast<uint8_t*>(dos::GetMem(kScrollTextBytes));
  LoadResource(3, ScrollText, kScrollTextBytes);
  TrigTable = static_cast<TrigEntry*>(dos::GetMem(kTrigTableBytes));
}

void MusicSetUp() {
  bool modulePresent = FileExists(DataFileNames[3]);
  MusicEnabled = SoundSettings.hasSoundCard && modulePresent;
  // Leaving here skips InitPlayer and LoadModule, so later player calls must test MusicEnabled
  // first.
  if (!MusicEnabled) return;
  if (SoundSettings.cardKind == AutoDetect) {
    InitPlayer(0, 0, 0, 0);
  } else {
    InitPlayer(SoundSettings.cardKind, SoundSettings.basePort, SoundSettings.irq,
               SoundSettings.dmaOrMidiIrq);
  }
  LoadModule(DataFileNames[3]);
}

}  // namespace

void StartUpSteps() {
  // The console is ready: the display starts in text mode 3.
  BuildRowOffsets();
  ProbeContainer();
}

void RunDemo() {
  RunSoundDialog();
  FadeToBlack();
  SetGraphicsMode();
  LoadPhase();
  MusicSetUp();
  OpeningSweep();
  StartMusic();
  PictureReveal();
  LoadingScreen();
  // The loading screen was the last reader of the font and scroll text; TrigTable stays allocated
  // for the star loop.
  dos::FreeMem(FontBuffer, kFontBytes);
  dos::FreeMem(ScrollText, kScrollTextBytes);
  ClearBuffer(VgaFrame, 255);
  // Wipes the picture, since StarFrame plots its first stars before it clears this buffer itself.
  ClearBuffer(VirtualScreen, 255);
  StarLoop();
  LineCollapse();
  FadeToBlack();
  if (MusicEnabled) StopPlaying();
  FreeVirtualScreen();
  SetTextMode();
  DrawCrunchedScreen(EndScreenData, vga::TextMemory(), EndScreenLength);
  console::TextMemoryChanged();
  console::GotoXY(1, 24);
}
