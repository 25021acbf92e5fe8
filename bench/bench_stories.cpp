#include "bench_stories.h"

#include <map>

namespace bench {

const Story& StoryOf(std::int64_t characters) {
  static std::map<std::int64_t, Story> stories;
  auto found = stories.find(characters);
  if (found == stories.end())
    found = stories.emplace(characters, MakeStory(static_cast<std::size_t>(characters))).first;
  return found->second;
}

const std::string& TvnOf(std::int64_t characters) {
  static std::map<std::int64_t, std::string> files;
  auto found = files.find(characters);
  if (found == files.end())
    found = files.emplace(characters, EncodedStory(StoryOf(characters).text)).first;
  return found->second;
}

}  // namespace bench
