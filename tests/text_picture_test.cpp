// The text page's picture kept between retraces: drawn again exactly when
// what it shows changed (the page, the colours, the cursor's place, the
// blinking's phase), and then the renderer's picture of the new screen.
#include "host/render/text_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Screen {
  uint8_t page[render::kTextPageBytes] = {};
  uint8_t dac[768] = {};
  uint32_t retrace = 0;
  render::TextCursor cursor{3, 2, true};
  Screen() {
    for (int i = 0; i < render::kTextPageBytes; i += 2) {
      page[i] = 'A' + i % 26;
      page[i + 1] = 0x87;  // blinking light grey on black
    }
    for (int i = 0; i < 768; i++) dac[i] = static_cast<uint8_t>(i % 64);
  }
  render::TextScreen View() const { return {page, dac, retrace, cursor}; }
};

struct Change {
  const char* name;
  void (*apply)(Screen&);
  bool drawn;  // a new picture
};

class TextPictureChange : public ::testing::TestWithParam<Change> {};

TEST_P(TextPictureChange, IsDrawnAgainOnlyWhenTheShownPictureChanges) {
  Screen s;
  render::TextPicture picture;
  ASSERT_TRUE(picture.Take(s.View()));
  GetParam().apply(s);
  EXPECT_EQ(picture.Take(s.View()), GetParam().drawn);
  std::vector<uint8_t> expected(render::kTextPictureBytes);
  render::RenderText(s.View(), expected.data());
  if (GetParam().drawn) {
    EXPECT_EQ(std::memcmp(picture.Rgba(), expected.data(), expected.size()), 0);
  }
}

// The characters blink with retrace bit 4, the cursor with bit 3.
INSTANTIATE_TEST_SUITE_P(
    Changes, TextPictureChange,
    ::testing::Values(Change{"Nothing", [](Screen&) {}, false},
                      Change{"RetracesWithinAPhase", [](Screen& s) { s.retrace = 7; }, false},
                      Change{"CursorPhase", [](Screen& s) { s.retrace = 8; }, true},
                      Change{"BlinkPhase", [](Screen& s) { s.retrace = 16; }, true},
                      Change{"BothPhasesRoundAgain", [](Screen& s) { s.retrace = 32 + 5; }, false},
                      Change{"LastCell", [](Screen& s) { s.page[3999] = 0x1F; }, true},
                      Change{"OneColour", [](Screen& s) { s.dac[767] = 0; }, true},
                      Change{"CursorColumn", [](Screen& s) { s.cursor.column = 4; }, true},
                      Change{"CursorRow", [](Screen& s) { s.cursor.row = 24; }, true}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST(TextPicture, ForgetDrawsTheSameScreenAgainAndBlinkingKeepsThePage) {
  Screen s;
  render::TextPicture picture;
  ASSERT_TRUE(picture.Take(s.View()));
  picture.Forget();
  EXPECT_FALSE(picture.Drawn());
  EXPECT_TRUE(picture.Take(s.View()));
  // Its own page at another phase: the page stays what it was.
  EXPECT_TRUE(picture.Take({picture.Page(), picture.Dac(), 16, s.cursor}));
  EXPECT_EQ(std::memcmp(picture.Page(), s.page, sizeof s.page), 0);
  EXPECT_EQ(picture.Retrace(), 16u);
}

}  // namespace
