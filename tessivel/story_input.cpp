#include "story_input.h"

#include "codepage932.h"
#include "scriptcodec.h"
#include "story_text.h"

namespace tessivel {

bool IsEncodedStoryName(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& ch : tail) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return tail == ".tvn";
}

std::u16string ScriptOfEncoded(std::string_view fileBytes) {
  return scriptfile::DecodeScript(fileBytes);
}

StoryText ReadStoryText(std::string_view fileBytes) {
  StoryText story;
  story.characters = storyconvert::DecodeStoryText(fileBytes);
  story.lines = storyconvert::SplitStoryLines(story.characters);
  story.script.reserve(story.characters.size() + 2 * story.lines.size());
  for (const std::u16string_view line : story.lines) {
    // Each character through its code and back, as encoding and decoding would take it; a
    // character beyond U+FFFF is one "?", as the encoder writes it.
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char16_t ch = line[i];
      if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 &&
          line[i + 1] <= 0xDFFF) {
        ++i;
        story.script += scriptfile::CharOf(scriptfile::kUnmappableCode);
      } else {
        story.script += scriptfile::CharOf(scriptfile::CodeOf(ch));
      }
    }
    story.script += u"\r\n";
  }
  return story;
}

}  // namespace tessivel
