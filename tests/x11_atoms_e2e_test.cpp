// The atoms SDL's video start interns, asked for together on an X server of
// the test's own.
#include <gtest/gtest.h>

#include "tests/support/xserver.h"

// Xlib last: its macros clash with everything.
#include <X11/Xlib.h>

namespace {

class X11AtomsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { haveDisplay_ = XServer::Start(); }
  static void TearDownTestSuite() { XServer::Stop(); }
  void SetUp() override {
    if (!haveDisplay_) GTEST_SKIP() << "no X display and no Xvfb";
    x_ = XOpenDisplay(nullptr);
    if (!x_) GTEST_SKIP() << "the display cannot be opened";
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
  }
  static bool haveDisplay_;
  Display* x_ = nullptr;
};
bool X11AtomsTest::haveDisplay_ = false;

// The server's own answer, on a connection of its own, asked in one request
// (XInternAtoms is Xlib's alone).
Atom ServersAtom(const char* name) {
  Display* y = XOpenDisplay(nullptr);
  char* names[] = {const_cast<char*>(name)};
  Atom atom = None;
  if (y && !XInternAtoms(y, names, 1, True, &atom)) atom = None;
  if (y) XCloseDisplay(y);
  return atom;
}

TEST_F(X11AtomsTest, TheFirstOfSdlsAtomsBringsTheOthersWithIt) {
  const Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
  const unsigned long next = XNextRequest(x_);
  // Asked later, at the window's making: no request goes to the server.
  const Atom state = XInternAtom(x_, "_NET_WM_STATE", False);
  const Atom aware = XInternAtom(x_, "XdndAware", False);
  EXPECT_EQ(XNextRequest(x_), next);
  EXPECT_EQ(protocols, ServersAtom("WM_PROTOCOLS"));
  EXPECT_EQ(state, ServersAtom("_NET_WM_STATE"));
  EXPECT_EQ(aware, ServersAtom("XdndAware"));
}

TEST_F(X11AtomsTest, OtherNamesAreAskedAsXlibAsksThem) {
  const unsigned long before = XNextRequest(x_);
  // Only if it exists: none is made.
  EXPECT_EQ(XInternAtom(x_, "QUORDEMO_TEST_NO_SUCH_ATOM", True), static_cast<Atom>(None));
  EXPECT_EQ(XNextRequest(x_), before + 1);
  EXPECT_EQ(ServersAtom("QUORDEMO_TEST_NO_SUCH_ATOM"), static_cast<Atom>(None));
  const Atom made = XInternAtom(x_, "QUORDEMO_TEST_ATOM", False);
  EXPECT_NE(made, static_cast<Atom>(None));
  EXPECT_EQ(made, ServersAtom("QUORDEMO_TEST_ATOM"));
}

}  // namespace
