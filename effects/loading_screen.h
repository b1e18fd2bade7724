// The loading screen: scroller, colour rotation, progress bar while the trig
// table is built, and the key-started fade.
#pragma once

void CycleColours();
void LoadingScreen();
