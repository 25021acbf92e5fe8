#pragma once
// Story files for the player's tests, written to a fresh temporary folder.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace player::testing {

// The .tvn text of a story: its lines, each with CR LF, encoded as the converter writes them.
std::string EncodedStory(std::initializer_list<std::u16string_view> lines);
std::string EncodedStory(const std::vector<std::u16string>& lines);

using ::TempFolder;

}  // namespace player::testing
