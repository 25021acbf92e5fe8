#pragma once
// The path that tessconv's command line names: the arguments as one text, as the converter has
// always taken its command line whole.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace storyconvert {

// The arguments after the program's name joined with single blanks, every double quote then
// removed and nothing else changed (no trimming, no splitting into names). Nothing when that
// joined text is empty, which means no conversion: the window opens instead. A text of only
// quotes is not empty, and gives the empty path.
std::optional<std::string> CommandLinePath(std::span<const std::string_view> arguments);

}  // namespace storyconvert
