#include "windowkit/core/twips.h"

#include <gtest/gtest.h>

namespace windowkit {
namespace {

// 6750 twips: the player's strip, at the resolutions screens are set to.
TEST(TwipsToPixels, RoundsToTheNearestPixel) {
  struct Case {
    int dpi, pixels;
  };
  for (const Case c :
       {Case{96, 450}, Case{72, 338}, Case{120, 563}, Case{144, 675}, Case{192, 900}, Case{1, 5}}) {
    EXPECT_EQ(TwipsToPixels(6750, c.dpi), c.pixels) << c.dpi;
  }
}

}  // namespace
}  // namespace windowkit
