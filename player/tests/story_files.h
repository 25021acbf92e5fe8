#pragma once
// Story files for the player's tests, written to a fresh temporary folder.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace player::testing {

// The .tvn text of a story: its lines, each with CR LF, encoded as the converter writes them.
std::string EncodedStory(std::initializer_list<std::u16string_view> lines);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Writes `bytes` to a file of that name in the folder and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string PathOf(std::string_view name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace player::testing
