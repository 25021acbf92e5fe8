// The story encoded as it is read gives EncodeStory's .tvn byte for byte, and fails as it fails
// without writing anything.
#include "storyfiles/story_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_text.h"

namespace storyfiles {
namespace {

using Outcome = StreamedStory::Outcome;

// Reads `bytes` from any offset, at most `most` bytes a call.
ReadStoryAt ReaderOf(const std::string& bytes, std::size_t most = SIZE_MAX) {
  return [&bytes, most](std::uint64_t offset, char* buffer, std::size_t room) {
    if (offset >= bytes.size()) return std::ptrdiff_t{0};
    const std::size_t count =
        std::min({room, most, bytes.size() - static_cast<std::size_t>(offset)});
    std::copy_n(bytes.data() + offset, count, buffer);
    return static_cast<std::ptrdiff_t>(count);
  };
}

struct Streamed {
  StreamedStory story;
  std::string script;
  bool readied = false;
};

Streamed Stream(const std::string& bytes, std::size_t pieceBytes = kStoryPiece,
                std::size_t most = SIZE_MAX) {
  Streamed out;
  out.story = EncodeStoryStream(
      ReaderOf(bytes, most),
      [&out] {
        out.readied = true;
        return true;
      },
      [&out](std::string_view piece) {
        out.script.append(piece);
        return true;
      },
      pieceBytes);
  return out;
}

// The same .tvn as the whole file's, or the same line named, with nothing written then.
void ExpectAsWhole(const std::string& bytes, std::size_t pieceBytes, std::size_t most = SIZE_MAX) {
  const EncodedStory whole = EncodeStory(bytes);
  const Streamed streamed = Stream(bytes, pieceBytes, most);
  if (whole.ok) {
    EXPECT_EQ(streamed.story.outcome, Outcome::kEncoded);
    EXPECT_TRUE(streamed.script == whole.script) << "streamed .tvn differs";
  } else {
    EXPECT_EQ(streamed.story.outcome, Outcome::kLineTooLong);
    EXPECT_EQ(streamed.story.longLine, whole.longLine);
    EXPECT_FALSE(streamed.readied) << "the output was opened for a story that fails";
    EXPECT_TRUE(streamed.script.empty());
  }
}

// Megabytes of a story, in code page 932 or UTF-8, with lines of every length and both kinds
// of line end, so that the cuts between pieces fall everywhere.
std::string LargeStory(bool utf8, const std::string& lineEnd) {
  const std::string kana = utf8 ? "\xE3\x81\x82" : "\x82\xA0";  // あ
  std::string story;
  for (int line = 0; story.size() < (std::size_t{3} << 20); ++line) {
    for (int i = 0; i < line % 97; ++i) story += i % 3 == 0 ? "a" : kana;
    story += lineEnd;
  }
  return story;
}

TEST(EncodeStoryStream, GivesEncodeStorysTvnOnEveryText) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string x(scriptfile::kLongestLine, 'x');
  const std::string mark = "\xEF\xBB\xBF";  // UTF-8's byte order mark
  std::vector<std::string> texts = {
      "",
      "A\r\nB\r\n",
      "A\rB\nC",                                        // a lone CR ends a line, a lone LF does not
      "A\nB\n\nC",                                      // no CR: each LF ends a line
      mark + "caf\xC3\xA9 \xFF\r\n",                    // marked UTF-8, malformed byte
      mark,                                             // the mark alone
      "caf\xC3\xA9 \xE3\x80\x9C \xF0\x9F\x98\x80\r\n",  // stand-ins, beyond U+FFFF
      "\x82\xA0\xB1\x81\r\n\x82",                       // code page 932, lead bytes alone
      "\x82\r\n\x82\n",                                 // a lead byte before a line end
      everyByte,
      everyByte + "\xE3\x81\x82",                 // not UTF-8 for one byte far before its end
      x + "\r\n" + x,                             // the longest lines that fit
      "ok\r\n" + x + "x\r\n" + x + "xx",          // line 2 the first too long
      "ok\r" + x + "\n\r\n",                      // line 2 too long by its lone LF
      "\xF0\x9F\x98\x80" + x.substr(1) + "\r\n",  // too long by its surrogate pair
      mark + x + "\r\n",                          // the mark is no character of the line
      std::string(3 * x.size() + 10, '\x82'),     // too long whatever its bytes read as
      LargeStory(false, "\r\n"),
      LargeStory(true, "\r\n"),
      LargeStory(false, "\n"),
      LargeStory(true, "\r"),
  };
  for (const auto& entry : std::filesystem::directory_iterator(TESSIVEL_CHECK_FIXTURES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const std::string& bytes : texts) {
    SCOPED_TRACE(bytes.substr(0, 40));
    ExpectAsWhole(bytes, kStoryPiece);
    if (bytes.size() < 100000) ExpectAsWhole(bytes, 7, 5);  // pieces and reads of a few bytes
  }
}

TEST(EncodeStoryStream, NamesALongLineInTheMiddleOfALargeTextAndWritesNothing) {
  // Some fifteen megabytes of lines that fit, one line too long, and more after it.
  const std::string fits = LargeStory(false, "\r\n");
  std::size_t linesBefore = 0;
  std::string story;
  for (int copy = 0; copy < 5; ++copy) {
    story += fits;
    linesBefore += static_cast<std::size_t>(std::count(fits.begin(), fits.end(), '\n'));
  }
  // One character more than a line holds, a double-byte one last.
  story += std::string(scriptfile::kLongestLine, 'x') + "\x82\xA0\r\n" + fits;
  const Streamed streamed = Stream(story);
  EXPECT_EQ(streamed.story.outcome, Outcome::kLineTooLong);
  EXPECT_EQ(streamed.story.longLine, linesBefore + 1);
  EXPECT_EQ(streamed.story.longLine, EncodeStory(story).longLine);
  EXPECT_FALSE(streamed.readied);
  EXPECT_TRUE(streamed.script.empty());
}

TEST(EncodeStoryStream, StopsAtAFailedReadOrARefusal) {
  const std::string story = LargeStory(true, "\r\n");
  const ReadStoryAt whole = ReaderOf(story);
  // A read that fails in the second reading (which starts again from the beginning), past its
  // first pieces.
  bool second = false;
  std::uint64_t last = 0;
  const ReadStoryAt failing = [&](std::uint64_t offset, char* buffer, std::size_t room) {
    second = second || offset < last;
    last = offset;
    if (second && offset > (std::size_t{2} << 20)) return std::ptrdiff_t{-1};
    return whole(offset, buffer, room);
  };
  std::string written;
  const auto write = [&written](std::string_view piece) {
    written.append(piece);
    return true;
  };
  EXPECT_EQ(EncodeStoryStream(
                failing, [] { return true; }, write)
                .outcome,
            Outcome::kReadFailed);

  // An output that cannot be opened is asked for once, and nothing is written.
  written.clear();
  int asked = 0;
  EXPECT_EQ(EncodeStoryStream(
                whole, [&asked] { return ++asked, false; }, write)
                .outcome,
            Outcome::kStopped);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(written.empty());

  // A write that fails stops the encoding: nothing more is written.
  int writes = 0;
  EXPECT_EQ(EncodeStoryStream(
                whole, [] { return true; }, [&writes](std::string_view) { return ++writes < 2; })
                .outcome,
            Outcome::kStopped);
  EXPECT_EQ(writes, 2);
}

// A text that the second reading finds other than the first found it ends in kChanged, however
// the pieces and the reads cut it: whatever the second reading handed on is of neither version.
// The same length with other bytes shows in the hash alone.
TEST(EncodeStoryStream, EndsInChangedWhenTheSecondReadingReadsOtherBytes) {
  const std::string utf8 = LargeStory(true, "\n");
  std::string codePage932 = LargeStory(false, "\n");
  codePage932.resize(utf8.size(), 'a');  // cut or padded to the same length
  std::string oneByte = utf8;
  oneByte[oneByte.size() / 2] ^= 1;
  std::string longLine = utf8;  // the line ends of its first 120 000 bytes gone
  std::replace(longLine.begin(), longLine.begin() + 120000, '\n', 'a');
  const std::string marked = "\xEF\xBB\xBF" + utf8;
  const struct {
    const char* name;
    std::string first;
    std::string second;
  } cases[] = {
      {"one byte of the same length", utf8, oneByte},
      {"UTF-8 rewritten as code page 932 of the same length", utf8, codePage932},
      {"shorter", utf8, utf8.substr(0, utf8.size() - 1)},
      {"longer", utf8, utf8 + "a"},
      {"a line too long only in the second", utf8, longLine},
      {"the byte-order mark gone, the same length", marked, "abc" + utf8},
  };
  for (const auto& c : cases) {
    for (const std::size_t pieceBytes : {std::size_t{4096}, kStoryPiece}) {
      bool second = false;
      std::uint64_t last = 0;
      const ReadStoryAt first = ReaderOf(c.first, 1000);
      const ReadStoryAt then = ReaderOf(c.second, 1000);
      const ReadStoryAt rewritten = [&](std::uint64_t offset, char* buffer, std::size_t room) {
        second = second || offset < last;
        last = offset;
        return (second ? then : first)(offset, buffer, room);
      };
      EXPECT_EQ(
          EncodeStoryStream(
              rewritten, [] { return true; }, [](std::string_view) { return true; }, pieceBytes)
              .outcome,
          Outcome::kChanged)
          << c.name << ", pieces of " << pieceBytes;
    }
  }
}

}  // namespace
}  // namespace storyfiles
