#include "effects/loading_screen.h"

#include "effects/trig_table.h"
#include "platform/keyboard.h"
#include "video/screen.h"

void CycleColours() {}

// Placeholder until the loading screen lands: the build, its key rules, the fade.
void LoadingScreen() {
  int16_t loadCount = 0, fade = 1;
  bool done = false;
  while (!done) {
    for (int s = 0; s < 5; s++) WaitRetrace();
    if (loadCount < 361) BuildTrigEntry(loadCount++);
    if (loadCount < 361 && keyboard::KeyPressed()) keyboard::ReadKey();
    if (keyboard::KeyPressed() && loadCount == 361) {
      WaitRetrace();
      if (++fade == 65) done = true;
    }
  }
  keyboard::ReadKey();
}
