// A book made into a story: any bytes, or a book made of Aozora Bunko's notation, markers, labels,
// command words, brackets, kana and line ends, with a random width, ruby form and piece size. Every
// line of the story must fit the width; the story must be the same whatever the pieces; and the
// real engine, stepping it through its .tvn, must show each line as it stands (a chapter's behind
// its label) and go on to the next, with no choice pending and no flag on.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_story.h"
#include "engine/line_parts.h"
#include "engine/stepping.h"
#include "engine/story_state.h"
#include "engine/title_sink.h"
#include "fuzz/fuzz_check.h"
#include "linebreak/linebreak.h"
#include "scriptfile/codepage932.h"
#include "scriptfile/scriptcodec.h"
#include "storyfiles/story_text.h"
#include "utf8/utf8.h"

namespace {

using View = std::u16string_view;

// Pieces that books are made of, in UTF-8.
constexpr std::array<std::string_view, 48> kPieces{
    "\r\n",
    "\n",
    "\r",
    " ",
    "　",
    "[",
    "]",
    "??",
    "::",
    ">>",
    ">>A",
    "?",
    ":",
    ">",
    "AON",
    "END",
    "あ",
    "漢字",
    "。",
    "、",
    "「",
    "」",
    "っ",
    "ー",
    "｜",
    "《",
    "》",
    "［＃",
    "］",
    "※",
    "改ページ",
    "大見出し",
    "「",
    "は",
    "ここから",
    "ここで",
    "終わり",
    "第3水準1-84-1",
    "U+5F45",
    "第一章",
    "プロローグ",
    "底本：",
    "-------------------------------------------------------",
    "【テキスト中に現れる記号について】",
    "https://example.com/",
    "word ",
    "ｱｲｳ",
    "\xF0\x9F\x98\x80"};

std::string BookOf(FuzzedDataProvider& input, bool raw) {
  const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
  if (raw) return std::string(bytes.begin(), bytes.end());
  std::string book;
  for (const std::uint8_t byte : bytes) book += kPieces[byte % kPieces.size()];
  return book;
}

class Titles final : public engine::TitleSink {
 public:
  void SetTitle(View title) override { shown = title; }
  std::u16string shown;
};

// The line's own text behind a label of a chapter; the label's text is the heading's.
View Shown(const engine::LineParts& parts) {
  if (!parts.HasLabel()) return parts.line;
  CHECK(parts.label.size() > 2);
  return parts.line.substr(parts.label.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  book::BookOptions options;
  options.columns = input.ConsumeIntegralInRange(2, 70);
  options.ruby = input.ConsumeBool() ? book::Ruby::kParen : book::Ruby::kDrop;
  const auto pieceBytes = input.ConsumeIntegralInRange<std::size_t>(1, 200);
  const std::string bytes = BookOf(input, input.ConsumeBool());

  const book::BookStory story = book::MakeBookStory(bytes, options);
  CHECK(story.ok);
  options.pieceBytes = pieceBytes;
  CHECK(book::MakeBookStory(bytes, options).text == story.text);
  CHECK(story.text.empty() || story.text.back() == '\n');
  CHECK(story.text.find('\r') == std::string::npos);

  const std::u16string text = utf8::Utf16Of(story.text);
  const storyfiles::EncodedStory encoded = storyfiles::EncodeStoryText(text);
  CHECK(encoded.ok);
  engine::StoryState state;
  state.ScriptText = scriptfile::DecodeScript(encoded.script);
  // Every character has a code of its own or a stand-in: the .tvn holds the story as written.
  for (std::size_t i = 0; i < text.size(); ++i) {
    CHECK(text[i] == u'?' || scriptfile::CodeAt(text, i) != scriptfile::kUnmappableCode);
  }
  state.ScriptPos = 1;
  Titles titles;
  for (const View line : storyfiles::SplitStoryLines(state.ScriptText)) {
    const engine::LineParts parts = engine::SplitLine(line);
    CHECK(!parts.HasChoice() && !parts.HasCommand() && !parts.HasJump());
    CHECK(parts.line == line);  // no ordinary space at either end
    CHECK(linebreak::Columns(Shown(parts)) <= options.columns);
    const auto next = static_cast<std::int32_t>(
        line.data() - std::u16string_view(state.ScriptText).data() + line.size() + 3);
    CHECK(engine::StepScript(state, titles) == next);
    state.ScriptPos = next;
    CHECK(titles.shown == Shown(parts));
    CHECK(!state.IsChoicePending() && engine::FlagsOn(state) == 0);
  }
  return 0;
}
