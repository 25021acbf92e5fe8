#pragma once
// The window is a strip 6750 twips wide, frame included, and as low as the window system allows.

#include "windowkit/core/twips.h"

namespace player {

inline constexpr int kStripTwips = 6750;
using windowkit::TwipsToPixels;

}  // namespace player
