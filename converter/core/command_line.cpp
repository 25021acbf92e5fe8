#include "converter/core/command_line.h"

#include <algorithm>

namespace storyconvert {

std::optional<std::string> CommandLinePath(std::span<const std::string_view> arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  if (text.empty()) return std::nullopt;
  std::erase(text, '"');
  return text;
}

}  // namespace storyconvert
