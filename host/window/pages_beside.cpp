#include "host/window/pages_beside.h"

#ifdef __linux__
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace host {

void PagesNow(void* at, size_t bytes) {
#ifdef __linux__
  if (madvise(at, bytes, MADV_POPULATE_WRITE) == 0) return;
  // An older kernel: a write to each page.
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#else
  const size_t page = 4096;  // the smallest there is
#endif
  auto* bytesAt = static_cast<volatile char*>(at);
  for (size_t i = 0; i < bytes; i += page) bytesAt[i] = 0;
}

void PagesBeside(const void* at, size_t bytes) {
#ifdef __linux__
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<uintptr_t>(at) + page - 1) / page * page;
  const auto to = (reinterpret_cast<uintptr_t>(at) + bytes) / page * page;
  if (!at || to <= from) return;
  // Signals stay with the program's own thread, whose waits they cut short.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([from, to] {
      madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the writing faults the pages as ever.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
#else
  (void)at, (void)bytes;
#endif
}

}  // namespace host
