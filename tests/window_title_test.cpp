// The window's title: a flashed file name stands alone for two seconds, then
// the pause and the recording note come back, in that order.
#include "host/window/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowTitle, SaysWhatThePersonNeedsToKnow) {
  struct Case {
    bool paused;
    const char* note;
    const char* flash;  // null: none
    const char* title;
  } cases[] = {
      {false, "", nullptr, "Demo"},
      {true, "", nullptr, "Demo - paused"},
      {false, "recording sound", nullptr, "Demo - recording sound"},
      {true, "recording video with sound", nullptr, "Demo - paused - recording video with sound"},
      {true, "recording sound", "quordemo-0001.png", "Demo - quordemo-0001.png"},
  };
  for (const Case& c : cases) {
    host::WindowTitle title("Demo");
    title.SetPaused(c.paused);
    title.SetNote(c.note);
    if (c.flash) title.Flash(c.flash, 1000);
    EXPECT_EQ(title.Text(), c.title);
  }
}

TEST(WindowTitle, AFlashEndsAfterTwoSecondsAndTheNoteComesBack) {
  host::WindowTitle title("Demo");
  title.SetNote("recording sound");
  EXPECT_FALSE(title.EndFlash(0)) << "nothing flashed";
  title.Flash("quordemo-0002.wav", 5000);
  EXPECT_FALSE(title.EndFlash(6999));
  EXPECT_EQ(title.Text(), "Demo - quordemo-0002.wav");
  EXPECT_TRUE(title.EndFlash(7000));
  EXPECT_EQ(title.Text(), "Demo - recording sound");
  EXPECT_FALSE(title.EndFlash(9000)) << "gone once";
  // A new flash starts its own two seconds.
  title.Flash("a.png", 10000);
  title.Flash("b.png", 11000);
  EXPECT_FALSE(title.EndFlash(12999));
  EXPECT_EQ(title.Text(), "Demo - b.png");
}

}  // namespace
