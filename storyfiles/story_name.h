#pragma once
// Which paths are story texts, and where the .tvn of a story text goes.
//
// Paths are the bytes that the file system takes. The test looks at the last four characters
// only; since ".txt" is ASCII and no other character lower-cases to one of its letters, the last
// four bytes decide exactly as the last four characters would.

#include <string>
#include <string_view>

namespace storyfiles {

// True when the last four characters of `path`, lower-cased, are ".txt" (a shorter path never
// is). Nothing is trimmed: "story.txt " is not a story text, ".txt" is.
bool IsStoryTextName(std::string_view path) noexcept;

// The same test for ".tvn": true when `path` names an encoded story.
bool IsScriptName(std::string_view path) noexcept;

// `path` without its last four characters, followed by ".tvn": Story.TXT gives Story.tvn, in
// the same folder. Only meaningful for a path that passes IsStoryTextName.
std::string ScriptPathFor(std::string_view path);

}  // namespace storyfiles
