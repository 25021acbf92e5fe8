/*
 * Encodes story lines for tests and gives them a temporary folder of their own, which lives
 * exactly as long as its TempFolder object.
 */
#include "story_files.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "scriptcodec.h"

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

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessplay-test-XXXXXX").string();
  // mkdtemp replaces the X's in `pattern` itself, so the path is taken from it only afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // With an error code remove_all reports failure without throwing a filesystem error out of the
  // destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = PathOf(name);
  // The unnamed stream closes at the end of this statement, so the bytes are flushed before the
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace player::testing
