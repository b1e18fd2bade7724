// Whether GL is worth it, asked of an X server of the test's own (Xvfb,
// which offers no direct rendering).
#include <gtest/gtest.h>

#include <string>

#include "host/window/gl_probe.h"
#include "tests/support/xserver.h"

// Xlib last: its macros clash with everything.
#include <X11/Xlib.h>

namespace {

// The connection that asked whether there is a display tells it: no child is
// forked to hear the same, so the answer is there at once.
TEST(GlProbeTest, AServerWithoutDirectRenderingIsAnsweredWithoutAChild) {
  if (!XServer::Start() || XServer::Pid() <= 0) GTEST_SKIP() << "no Xvfb";
  if (host::GlProbeAnswer(0) != host::GlKind::kUnknown) GTEST_SKIP() << "asked before here";
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  host::AskDirectRendering(x);
  host::StartGlProbe();
  std::string renderer;
  // A child would not have answered in no time at all.
  EXPECT_EQ(host::GlProbeAnswer(0, &renderer), host::GlKind::kSoftware);
  EXPECT_EQ(renderer, "no direct rendering");
  XCloseDisplay(x);
  XServer::Stop();
}

}  // namespace
