// The tune of the promo: a 4-channel tune in A minor at 125 beats per minute (speed 6),
// one pattern = four bars of sixteen rows. Channel 1 drums, 2 bass, 3 lead or pad, 4 arpeggio
// chords or pad. Two intro patterns play once; the song then loops from position 2.
#pragma once

#include "mod_writer.h"

Module ComposeModule();
