// The retrace clock on the real clock: the mean period it keeps and the CPU it
// takes while waiting (it must sleep, not spin). And a whole headless show.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/headless.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/retrace.h"
#include "video/screen.h"

namespace {

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// 140 retraces (two seconds) on the real clock.
void BM_RetracePacingRealClock(benchmark::State& state) {
  host::HostOptions o;
  o.headless = true;
  o.realtime = true;
  for (auto _ : state) {
    pc::InstallHost(host::CreateHeadlessHost(o));
    retrace::ResetForTest();
    WaitRetrace();
    int64_t first = pc::TheHost().Now();
    double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    constexpr int kRetraces = 140;
    for (int i = 0; i < kRetraces; i++) WaitRetrace();
    int64_t last = pc::TheHost().Now();
    double period = static_cast<double>(last - first) / kRetraces;
    state.counters["period_us"] = period;
    state.counters["period_error_pct"] = 100.0 * (period - retrace::kPeriodUs) / retrace::kPeriodUs;
    state.counters["cpu_pct"] = 100.0 * (CpuSeconds() - cpu0) / (WallSeconds() - wall0);
  }
}
BENCHMARK(BM_RetracePacingRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole show on the headless host with a frame log, as a child process.
void BM_WholeHeadlessShow(benchmark::State& state) {
  std::string program = QUOR_BARE_PROGRAM;
  std::string packed = program.substr(0, program.rfind('/')) + "/quordemo";
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir("/tmp") != 0) _exit(127);
      execl(packed.c_str(), packed.c_str(), "--headless", "--seed", "1", "--keys",
            "@10:n,@20:x,@2200:space,@2700:esc", "--frame-log", "/dev/null", nullptr);
      _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("show failed");
  }
}
BENCHMARK(BM_WholeHeadlessShow)->Unit(benchmark::kMillisecond);

}  // namespace
