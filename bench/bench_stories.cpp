/*
 * Makes each story and its encoded text on first request and keeps them by requested size, not
 * actual length.
 */
#include "bench/bench_stories.h"

#include <map>
#include <string>
#include <utility>

#include "storyfiles/story_text.h"

namespace bench {

const Story& StoryOf(std::int64_t characters) {
  // Map nodes stay put as others are added, so references returned earlier remain valid.
  static std::map<std::int64_t, Story> stories;
  auto found = stories.find(characters);
  if (found == stories.end())
    found = stories.emplace(characters, MakeStory(static_cast<std::size_t>(characters))).first;
  return found->second;
}

const std::string& TvnOf(std::int64_t characters) {
  static std::map<std::int64_t, std::string> files;
  auto found = files.find(characters);
  if (found == files.end()) {
    // This also leaves the story itself in StoryOf's map.
    std::string tvn = storyfiles::EncodeStoryText(StoryOf(characters).text).script;
    found = files.emplace(characters, std::move(tvn)).first;
  }
  return found->second;
}

}  // namespace bench
