// The vertical retrace: a clock of 70.0863 Hz (25.175 MHz dot clock over
// 800 x 449) with absolute deadlines. Retrace n begins at n periods after
// start; bit 3 of port 0x3DA is set for the two lines of vertical sync that
// follow. Waits sleep on the host's clock and never spin.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace retrace {

constexpr double kRateHz = pc::kRetraceHz;
constexpr double kPeriodUs = pc::kRetracePeriodUs;
constexpr double kSyncUs = 2.0 * 800.0 / 25.175;  // two lines: 63.56 us

// Beginning of retrace n in microseconds since start (exact, rounded).
int64_t StartOf(uint32_t n);

// True while a vertical retrace is in progress (what port 0x3DA bit 3 says).
bool InRetrace();

// What a polling loop on bit 3 of 0x3DA reaches, done by sleeping: returns
// once the bit equals `set`. Every retrace begun on the way is handed to the
// host and logged.
void WaitForBit(bool set);

// The two polling loops of a retrace wait, WaitForBit(false) then
// WaitForBit(true), in one sleep: returns when the next retrace begins. Nothing
// runs between the two loops, so the end of a sync pulse in progress is not
// worth a wake-up of its own.
void WaitForNextStart();

// Retraces begun since start.
uint32_t Count();

// Brings the retrace bookkeeping up to the host's current time (after a key
// wait, for instance).
void CatchUp();

void ResetForTest();

}  // namespace retrace
