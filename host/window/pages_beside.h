// New memory's pages put in place on a thread of their own, while the
// program goes on to what it will write there: a picture drawn into memory
// just made faults each page in turn (some 4 µs a page of shared memory, 1.5
// of the heap's), on the way to the window's first picture.
#pragma once

#include <cstddef>

namespace host {

// Every page of [at, at + bytes) in memory now, zeroed: memory just made,
// of which nothing is kept.
void PagesNow(void* at, size_t bytes);

// The whole pages inside [at, at + bytes), beside. Only by the kernel's populating,
// which writes nothing: memory given back meanwhile is left as it is. Where
// the kernel cannot, nothing happens and the writing faults them as ever.
void PagesBeside(const void* at, size_t bytes);

}  // namespace host
