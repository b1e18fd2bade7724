// Whether the show plays music: decided once in the load phase (a sound card
// reported and the module file present), read by every step that calls the
// player. It lives beside the player so that every step below the show's
// running order reads it without reaching up into demo/.
#pragma once

extern bool MusicEnabled;
