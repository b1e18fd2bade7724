/*
 * Defines the one shared music flag, false until code sets it.
 */
#include "music/music_state.h"

bool MusicEnabled = false;
