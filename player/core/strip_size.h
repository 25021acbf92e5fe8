#pragma once
// The window is a strip 6750 twips wide, frame included, and as low as the window system allows.

namespace player {

inline constexpr int kStripTwips = 6750;
inline constexpr int kTwipsPerInch = 1440;

// Pixels for `twips` at `dotsPerInch`, rounded to the nearest pixel (450 at 96 dpi).
constexpr int TwipsToPixels(int twips, int dotsPerInch) {
  const long long scaled = static_cast<long long>(twips) * dotsPerInch;
  return static_cast<int>((scaled + kTwipsPerInch / 2) / kTwipsPerInch);
}

}  // namespace player
