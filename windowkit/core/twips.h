#pragma once
// The windows are laid out in twips, 1/1440 inch, and follow the screen's logical resolution.

namespace windowkit {

inline constexpr int kTwipsPerInch = 1440;

// Pixels for `twips` at `dotsPerInch`, rounded to the nearest pixel (6750 twips are 450 pixels
// at 96 dpi).
constexpr int TwipsToPixels(int twips, int dotsPerInch) {
  const long long scaled = static_cast<long long>(twips) * dotsPerInch;
  return static_cast<int>((scaled + kTwipsPerInch / 2) / kTwipsPerInch);
}

}  // namespace windowkit
