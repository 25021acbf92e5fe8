#include "story_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_story_file.h"

namespace {

// A file is read a piece at a time; a token cut by a piece's end, a piece without any separator
// and a last token without one must decode as the whole file's bytes decode.
TEST(ReadScriptOfEncoded, DecodesAsTheWholeFileDoes) {
  // Behind "6 ", every 1 MB piece ends inside a token ("1" of "10").
  std::string tokens = "6 ";
  while (tokens.size() < 3'500'000) tokens += "65 -32096 13 10 ";
  const std::string files[] = {
      tokens,
      tokens + "66",
      std::string(1 << 20, '7') + " 65 " + std::string((1 << 20) + 5, 'x') + " 66",
      "65\r\n66\r67\n",
      "",
  };
  for (const std::string& bytes : files) {
    const TempStoryFile file(bytes);
    std::u16string script = u"left over";
    EXPECT_EQ(tessivel::ReadScriptOfEncoded(file.path(), script), 0);
    const std::u16string whole = tessivel::ScriptOfEncoded(bytes);
    // Compared as a whole: a failure of texts this long is no use printed.
    EXPECT_TRUE(script == whole) << bytes.size() << " bytes: " << script.size()
                                 << " characters, not " << whole.size();
  }
}

TEST(ReadScriptOfEncoded, AMissingFileIsAnError) {
  std::u16string script = u"left over";
  EXPECT_NE(tessivel::ReadScriptOfEncoded("/nonexistent/story.tvn", script), 0);
  EXPECT_TRUE(script.empty());
}

}  // namespace
