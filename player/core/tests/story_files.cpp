/*
 * Builds the encoded bytes of a story in memory, line by line, with one shared loop behind both
 * overloads; a line that cannot be encoded throws, so no partial story is returned.
 */
#include "player/core/tests/story_files.h"

#include <stdexcept>

#include "scriptfile/scriptcodec.h"

namespace player::testing {

namespace {

template <typename Lines>
std::string Encoded(const Lines& lines) {
  std::string encoded;
  for (std::u16string_view line : lines) {
    // EncodeText adds to the end of `encoded`, so the lines pile up in order.
    if (!scriptfile::EncodeText(std::u16string(line) + u"\r\n", encoded)) {
      throw std::invalid_argument("story line too long to encode");
    }
  }
  return encoded;
}

}  // namespace

std::string EncodedStory(std::initializer_list<std::u16string_view> lines) {
  return Encoded(lines);
}

std::string EncodedStory(const std::vector<std::u16string>& lines) { return Encoded(lines); }

}  // namespace player::testing
