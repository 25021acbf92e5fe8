#include "player/core/tests/story_files.h"

#include <stdexcept>

#include "scriptfile/scriptcodec.h"

namespace player::testing {

std::string EncodedStory(std::initializer_list<std::u16string_view> lines) {
  std::string encoded;
  for (std::u16string_view line : lines) {
    if (!scriptfile::EncodeText(std::u16string(line) + u"\r\n", encoded)) {
      throw std::invalid_argument("story line too long to encode");
    }
  }
  return encoded;
}

}  // namespace player::testing
