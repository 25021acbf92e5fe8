/*
 * Recognises a story text by its last four characters, in either case, and swaps them for the
 * script suffix.
 */
#include "story_name.h"

namespace storyconvert {
namespace {

constexpr std::string_view kTextSuffix = ".txt";
constexpr std::string_view kScriptSuffix = ".tvn";

constexpr char LowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

}  // namespace

bool IsStoryTextName(std::string_view path) noexcept {
  if (path.size() < kTextSuffix.size()) return false;
  const std::string_view tail = path.substr(path.size() - kTextSuffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (LowerAscii(tail[i]) != kTextSuffix[i]) return false;
  }
  return true;
}

std::string ScriptPathFor(std::string_view path) {
  // Cuts four characters unchecked: "Story.TXT" keeps "Story", while "a.t" is too short and gives
  // just ".tvn".
  std::string script(path.substr(0, path.size() < 4 ? 0 : path.size() - 4));
  script += kScriptSuffix;
  return script;
}

}  // namespace storyconvert
