// Runs ended from outside: by a signal, by a stall, by a broken pipe, by the
// video encoder. Each finishes what it was asked to write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/signals.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// A card found by itself, the loading screen waiting for its key: the show
// runs for as long as the test lets it.
const char* kRunning = "y,n,x";

// Waits (at most 20 s) until the file has `lines` lines.
bool WaitForLines(const std::string& path, size_t lines) {
  for (int i = 0; i < 2000; i++) {
    if (ReadLines(path).size() >= lines) return true;
    usleep(10000);
  }
  return false;
}

struct Show {
  ScratchDir dir, io;
  StartedProgram program;
  explicit Show(const std::vector<std::string>& extra) {
    fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/data/Quordemo.mod", dir / "Quordemo.mod");
    std::vector<std::string> args = {"--headless",     "--realtime",  "--keys",      kRunning,
                                     "--trace",        dir / "trace", "--frame-log", dir / "frames",
                                     "--record-audio", dir / "a.wav"};
    args.insert(args.end(), extra.begin(), extra.end());
    program = StartProgram(PackedProgram(), args, dir.path.string(), io);
  }
};

// How a signal is sent from outside: kill(2) (SI_USER), sigqueue(3)
// (SI_QUEUE) or tgkill(2) to the main thread (SI_TKILL).
enum class Sent { kKill, kQueue, kThreadKill };

void Send(pid_t pid, int sig, Sent how) {
  switch (how) {
    case Sent::kKill:
      kill(pid, sig);
      break;
    case Sent::kQueue:
      sigqueue(pid, sig, sigval{});
      break;
    case Sent::kThreadKill:
      syscall(SYS_tgkill, pid, pid, sig);
      break;
  }
}

TEST(Signals, EachEndingSignalFinishesEveryOutput) {
  struct Row {
    int sig;
    const char* name;  // as the ending line names it
    Sent how;
  };
  // A crash's signal sent by another process is a request to end like any
  // other: only a fault the kernel reports is one.
  const Row rows[] = {
      {SIGINT, "SIGINT", Sent::kKill},
      {SIGTERM, "SIGTERM", Sent::kKill},
      {SIGHUP, "SIGHUP", Sent::kKill},
      {SIGQUIT, "SIGQUIT", Sent::kKill},
      {SIGUSR1, "SIGUSR1", Sent::kKill},
      {SIGUSR2, "SIGUSR2", Sent::kKill},
      {SIGALRM, "SIGALRM", Sent::kKill},
      {SIGRTMIN + 3, "SIGRTMIN+3", Sent::kKill},
      {SIGRTMAX - 1, "SIGRTMAX-1", Sent::kQueue},
      {SIGSEGV, "SIGSEGV", Sent::kKill},
      {SIGBUS, "SIGBUS", Sent::kKill},
      {SIGFPE, "SIGFPE", Sent::kQueue},
      {SIGILL, "SIGILL", Sent::kKill},
      {SIGABRT, "SIGABRT", Sent::kThreadKill},
      {SIGTRAP, "SIGTRAP", Sent::kKill},
      {SIGSYS, "SIGSYS", Sent::kQueue},
  };
  // All at once: each runs on the real clock for a second or so.
  // Whatever this test runs under (a background job ignores SIGINT), the
  // program starts with each at its default.
  struct sigaction byDefault {
  }, old[std::size(rows)];
  byDefault.sa_handler = SIG_DFL;
  for (size_t i = 0; i < std::size(rows); i++) sigaction(rows[i].sig, &byDefault, &old[i]);
  std::vector<std::unique_ptr<Show>> shows;
  for (size_t i = 0; i < std::size(rows); i++) {
    shows.push_back(std::make_unique<Show>(std::vector<std::string>{}));
  }
  for (size_t i = std::size(rows); i-- > 0;) sigaction(rows[i].sig, &old[i], nullptr);
  for (size_t i = 0; i < shows.size(); i++) {
    ASSERT_TRUE(WaitForLines(shows[i]->dir / "frames", 100));
    Send(shows[i]->program.pid, rows[i].sig, rows[i].how);
  }
  for (size_t i = 0; i < shows.size(); i++) {
    const Show& s = *shows[i];
    SCOPED_TRACE(rows[i].name);
    ProgramRun run = FinishProgram(s.program, 30);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, std::string("quordemo: ended by ") + rows[i].name + "\n");
    // The trace and the frame log end with a whole last line.
    std::vector<std::string> trace = ReadLines(s.dir / "trace");
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find(" exit 255"), std::string::npos) << trace.back();
    std::string log = ReadFileText(s.dir / "frames");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    for (const std::string& line : ReadLines(s.dir / "frames")) {
      EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 4) << line;
    }
    // The WAV's header holds the size of what it holds.
    std::string wav = ReadFileText(s.dir / "a.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
  }
}

// A fault the kernel reports, and abort() of the program's own, still end
// the process at once, of that signal, after the terminal is put back.
int RestoreCalls[2];  // the pipe the child's restore writes into
void MarkRestored() {
  char c = 'r';
  if (write(RestoreCalls[1], &c, 1) != 1) _exit(3);
}

TEST(Signals, AFaultDiesOfItsSignalAfterTheRestore) {
  struct Row {
    const char* name;
    int sig;
    void (*fault)();
  };
  const Row rows[] = {
      {"a write to a read-only page", SIGSEGV,
       [] {
         void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         *static_cast<volatile char*>(page) = 1;
       }},
      {"a read past the end of a mapped file", SIGBUS,
       [] {
         FILE* empty = tmpfile();
         void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fileno(empty), 0);
         (void)*static_cast<volatile char*>(page);
       }},
      {"a trap instruction", SIGILL, [] { __builtin_trap(); }},
      {"abort()", SIGABRT, [] { abort(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(pipe(RestoreCalls), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(RestoreCalls[0]);
      host::CatchEndSignals(MarkRestored);
      row.fault();
      _exit(4);  // the fault did not happen
    }
    close(RestoreCalls[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), row.sig);
    }
    char marks[4];
    EXPECT_EQ(read(RestoreCalls[0], marks, sizeof marks), 1);
    close(RestoreCalls[0]);
  }
}

TEST(Signals, AnEndingSignalFinishesTheVideo) {
  Show s({"--record-video", "v.mp4"});
  ASSERT_TRUE(WaitForLines(s.dir / "frames", 100));
  kill(s.program.pid, SIGTERM);
  ProgramRun run = FinishProgram(s.program, 60);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "quordemo: ended by SIGTERM\n");
  // ffmpeg wrote its index at the end of its input: the file is whole.
  EXPECT_NE(ReadFileText(s.dir / "v.mp4").find("moov"), std::string::npos);
}

TEST(Signals, ASignalIgnoredAtTheStartStaysIgnored) {
  // As under nohup: SIGHUP is ignored when the program starts.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  Show s({});
  sigaction(SIGHUP, &old, nullptr);
  ASSERT_TRUE(WaitForLines(s.dir / "frames", 100));
  kill(s.program.pid, SIGHUP);
  usleep(200000);
  int status;
  EXPECT_EQ(waitpid(s.program.pid, &status, WNOHANG), 0);
  kill(s.program.pid, SIGTERM);
  ProgramRun run = FinishProgram(s.program, 30);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "quordemo: ended by SIGTERM\n");
}

TEST(Signals, AStallOfTheRealClockKeepsEveryRetraceInTheRecording) {
  Show s({"--record-frames", "pictures"});
  ASSERT_TRUE(WaitForLines(s.dir / "frames", 100));
  kill(s.program.pid, SIGSTOP);
  sleep(1);
  kill(s.program.pid, SIGCONT);
  size_t after = ReadLines(s.dir / "frames").size() + 20;
  ASSERT_TRUE(WaitForLines(s.dir / "frames", after));
  kill(s.program.pid, SIGTERM);
  ProgramRun ended = FinishProgram(s.program, 30);
  ASSERT_EQ(ended.exitCode, 255) << ended.err;
  // A picture for every retrace of the graphics mode, the stalled second's
  // 70 too, so the pictures last as long as the sound.
  size_t graphics = 0, stalled = 0, run = 0;
  std::string lastTime;
  for (const std::string& line : ReadLines(s.dir / "frames")) {
    graphics += line.find(" 13 ") != std::string::npos;
    // The retraces of the stall were all seen at the moment it ended.
    std::string time = line.substr(line.rfind(' ') + 1);
    run = time == lastTime ? run + 1 : 1;
    stalled = std::max(stalled, run);
    lastTime = time;
  }
  EXPECT_GT(stalled, 50u);
  size_t pictures = 0;
  for (const auto& e : fs::directory_iterator(s.dir / "pictures")) pictures += e.is_regular_file();
  EXPECT_EQ(pictures, graphics);
  // The sound is on the same clock from retrace 0 (the dialog's silence
  // first): as long as every retrace.
  std::string wav = ReadFileText(s.dir / "a.wav");
  ASSERT_GT(wav.size(), 44u);
  double soundSeconds = static_cast<double>(wav.size() - 44) / Le32(wav, 28);
  EXPECT_NEAR(soundSeconds, static_cast<double>(ReadLines(s.dir / "frames").size()) / 70.0863, 0.2);
}

// A script on PATH that stands for ffmpeg.
struct FakeEncoder {
  ScratchDir bin;
  std::string oldPath = std::getenv("PATH");
  explicit FakeEncoder(const std::string& body) {
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n" << body << "\n";
    chmod((bin / "ffmpeg").c_str(), 0755);
    setenv("PATH", (bin.path.string() + ":" + oldPath).c_str(), 1);
  }
  ~FakeEncoder() { setenv("PATH", oldPath.c_str(), 1); }
};

TEST(Signals, ASecondSignalWhileFinishingEndsAtOnce) {
  // An encoder that never finishes its file.
  FakeEncoder hang("cat >/dev/null; exec sleep 60");
  Show s({"--record-video", "v.mp4"});
  ASSERT_TRUE(WaitForLines(s.dir / "frames", 100));
  kill(s.program.pid, SIGTERM);
  ASSERT_TRUE(WaitForLines(s.dir / "trace", ReadLines(s.dir / "trace").size()));
  usleep(300000);
  int status;
  ASSERT_EQ(waitpid(s.program.pid, &status, WNOHANG), 0) << "ended without waiting for ffmpeg";
  kill(s.program.pid, SIGTERM);
  ProgramRun run = FinishProgram(s.program, 5);
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
}

TEST(Signals, AnEncoderThatFailsIsToldWithItsLastWords) {
  FakeEncoder failing(
      "cat >/dev/null; echo 'first words' >&2; echo 'Conversion failed!' >&2; exit 1");
  ScratchDir dir;
  ProgramRun run =
      RunProgram(PackedProgram(),
                 {"--headless", "--keys", "n,x,@2600:space,@4000:esc", "--record-video", "v.mp4"},
                 dir.path.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "quordemo: cannot write v.mp4: ffmpeg exited with status 1: Conversion failed!\n");
}

TEST(Signals, AnEncoderThatDiesEarlyIsToldOnceAndTheShowGoesOn) {
  FakeEncoder dying("head -c 1000 >/dev/null; echo 'gone' >&2; exit 3");
  ScratchDir dir;
  ProgramRun run = RunProgram(PackedProgram(),
                              {"--headless", "--keys", "n,x,@2600:space,@4000:esc",
                               "--record-video", "v.mp4", "--trace", "t"},
                              dir.path.string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "quordemo: cannot write v.mp4: ffmpeg exited with status 3: gone\n");
  EXPECT_NE(ReadLines(dir / "t").back().find(" exit 0"), std::string::npos);
}

TEST(Signals, AClosedPipeOnStandardOutputIsNoEnd) {
  // "^C" in graphics mode goes to standard output, whose reader has gone.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  ScratchDir io;
  ChildSetup setup;
  setup.program = PackedProgram();
  setup.args = {"--headless", "--keys", "n,x,@300:ctrl-break"};
  setup.out = fds[1];
  StartedProgram started = StartChild(setup, io);
  close(fds[1]);
  ProgramRun run = FinishProgram(started, 30);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.err, "^C\n");
}

}  // namespace
