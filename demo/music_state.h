// Whether the show plays music: decided once in the load phase (a sound card
// reported and the module file present), read by every step that calls the
// player.
#pragma once

extern bool MusicEnabled;
