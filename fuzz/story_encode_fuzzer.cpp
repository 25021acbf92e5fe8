// Any bytes may be a story text handed to the converter: reading them must give characters no
// more numerous than the bytes, lines that end where a CR LF or a lone CR stands, and a .tvn that
// decodes to exactly those lines each followed by CR LF, or, for a line too long for one encoding
// call, the number of that first line and no .tvn at all. Encoded as it is read, in pieces and
// reads of a few bytes cut anywhere, the story gives the very same .tvn or names the same line
// without writing anything. The player's script straight from the bytes, in pieces cut anywhere,
// is what reading that .tvn back gives, or names the same line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_script.h"
#include "storyfiles/story_stream.h"
#include "storyfiles/story_text.h"

namespace {

// The story's bytes: as given, or, when the first byte is 1 modulo 16, behind a first line of
// ASCII letters as long as the line limit give or take a few, so the limit is crossed.
std::string BytesOf(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] % 16 == 1) {
    std::string bytes(scriptfile::kMaxEncodeLength - 10 + data[1] % 16, 'a');
    bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    return bytes;
  }
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The lines by the rule, written out plainly: a text without any CR ends its lines at each LF,
// any other at CR LF or a lone CR.
std::vector<std::u16string> LinesOf(std::u16string_view text) {
  const char16_t mark = text.find(u'\r') == std::u16string_view::npos ? u'\n' : u'\r';
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == mark) {
      lines.push_back(line);
      line.clear();
      if (mark == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What the player reads back from the .tvn of `lines`: each character as its code gives it (a
// character beyond U+FFFF has none), each line followed by CR LF.
std::u16string ReadBack(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool pair = line[i] >= 0xD800 && line[i] <= 0xDBFF && i + 1 < line.size() &&
                        line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF;
      if (pair) ++i;
      text.push_back(pair ? u'?' : scriptfile::CharOf(scriptfile::CodeOf(line[i])));
    }
    text += u"\r\n";
  }
  return text;
}

// EncodeStoryStream of `bytes`, in pieces of `pieceBytes` and reads of at most `readBytes`.
struct Streamed {
  storyfiles::StreamedStory story;
  std::string script;
  bool readied = false;
};
Streamed StreamOf(const std::string& bytes, std::size_t pieceBytes, std::size_t readBytes) {
  Streamed out;
  out.story = storyfiles::EncodeStoryStream(
      [&](std::uint64_t offset, char* buffer, std::size_t room) {
        if (offset >= bytes.size()) return std::ptrdiff_t{0};
        std::size_t count = bytes.size() - static_cast<std::size_t>(offset);
        count = std::min(count, std::min(room, readBytes));
        std::copy_n(bytes.data() + offset, count, buffer);
        return static_cast<std::ptrdiff_t>(count);
      },
      [&out] { return out.readied = true; },
      [&out](std::string_view piece) {
        out.script.append(piece);
        return true;
      },
      pieceBytes);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = BytesOf(data, size);
  const std::u16string text = storyfiles::DecodeStoryText(bytes);
  CHECK(text.size() <= bytes.size());
  bool ascii = true;
  for (char byte : bytes) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  if (ascii) CHECK(text == std::u16string(bytes.begin(), bytes.end()));

  const std::vector<std::u16string> lines = LinesOf(text);
  const std::vector<std::u16string_view> split = storyfiles::SplitStoryLines(text);
  CHECK(split.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) CHECK(split[i] == lines[i]);

  std::size_t firstLong = 0;
  for (std::size_t i = 0; i < lines.size() && firstLong == 0; ++i) {
    if (lines[i].size() + 2 > scriptfile::kMaxEncodeLength) firstLong = i + 1;
  }
  const storyfiles::EncodedStory story = storyfiles::EncodeStory(bytes);
  // Pieces of a few bytes, or, for a story stretched past the line limit, a few pieces.
  const std::size_t choice = size > 0 ? data[size - 1] : 0;
  const Streamed streamed = bytes.size() > 4096
                                ? StreamOf(bytes, bytes.size() / (1 + choice % 8) + 1, 4096)
                                : StreamOf(bytes, 1 + choice % 64, 1 + size % 13);
  if (story.ok) {
    CHECK(streamed.story.outcome == storyfiles::StreamedStory::Outcome::kEncoded);
    CHECK(streamed.script == story.script);
  } else {
    CHECK(streamed.story.outcome == storyfiles::StreamedStory::Outcome::kLineTooLong);
    CHECK(streamed.story.longLine == story.longLine);
    CHECK(!streamed.readied && streamed.script.empty());
  }
  std::u16string script;
  storyfiles::StoryScriptPieces pieces(storyfiles::StoryTextFormOf(bytes), script);
  const std::size_t pieceBytes = bytes.size() > 4096 ? bytes.size() / 7 + 1 : 1 + choice % 64;
  bool fits = true;
  for (std::size_t at = 0; at < bytes.size() && fits; at += pieceBytes) {
    fits = pieces.Add(std::string_view(bytes).substr(at, pieceBytes));
  }
  fits = fits && pieces.End();
  CHECK(fits == (firstLong == 0));
  CHECK(pieces.LongLine() == firstLong);
  if (fits) CHECK(script == ReadBack(lines));
  if (firstLong != 0) {
    CHECK(!story.ok && story.longLine == firstLong && story.script.empty());
    return 0;
  }
  CHECK(story.ok);
  CHECK(story.script.find_first_not_of("0123456789- ") == std::string::npos);
  CHECK(scriptfile::DecodeScript(story.script + "\r\n") == ReadBack(lines));
  return 0;
}
