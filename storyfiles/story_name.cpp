/*
 * Tells story texts and scripts apart by a path's last four bytes, ASCII case ignored, and swaps
 * those bytes to name the script.
 */
#include "storyfiles/story_name.h"

namespace storyfiles {
namespace {

constexpr std::string_view kTextSuffix = ".txt";
constexpr std::string_view kScriptSuffix = ".tvn";

constexpr char LowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

bool EndsWithLowerCased(std::string_view path, std::string_view suffix) noexcept {
  if (path.size() < suffix.size()) return false;
  const std::string_view tail = path.substr(path.size() - suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // Only the path's side is folded, so `suffix` must already be lower-case.
    if (LowerAscii(tail[i]) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsStoryTextName(std::string_view path) noexcept {
  return EndsWithLowerCased(path, kTextSuffix);
}

bool IsScriptName(std::string_view path) noexcept {
  return EndsWithLowerCased(path, kScriptSuffix);
}

std::string ScriptPathFor(std::string_view path) {
  // Without the size test the unsigned subtraction would wrap and keep a short path whole; "a.b"
  // gives just ".tvn".
  std::string script(path.substr(0, path.size() < 4 ? 0 : path.size() - 4));
  script += kScriptSuffix;
  return script;
}

}  // namespace storyfiles
