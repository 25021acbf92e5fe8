#include "bench/story_maker.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {
namespace {

// Prose of our own; every character is in code page 932, most of them double-byte, as in a novel.
constexpr std::array<std::u16string_view, 12> kProse{{
    u"朝の光が窓から差し込み、少女は静かに目を覚ました。",
    u"遠くで汽笛が鳴り、港町の一日が始まろうとしていた。",
    u"「今日こそ、あの灯台まで歩いてみよう」と彼女はつぶやいた。",
    u"坂道の両側には古い石垣が続き、猫が一匹、日なたで眠っている。",
    u"市場の人々は魚や野菜を並べながら、にぎやかに声を掛け合った。",
    u"潮の香りを含んだ風が、彼女の髪をやさしく揺らしていく。",
    u"　灯台守の老人は、昔この海で見たという不思議な船の話をした。",
    u"「その船はね、月の明るい夜にだけ現れるんだよ」",
    u"彼女は手帳を取り出し、老人の言葉を一つ残らず書き留めた。",
    u"夕暮れが近づくと、空は橙色から紫色へとゆっくり変わっていった。",
    u"帰り道、ポケットの中で小さな貝殻がかすかに音を立てた。",
    u"ｻｸﾗ通りの角を曲がれば、家の明かりがもう見えるはずだ。",
}};

std::u16string Label(std::size_t chapter) {
  std::u16string label = u"[第";
  for (const char ch : std::to_string(chapter)) label += static_cast<char16_t>(ch);
  return label + u"章]";
}

}  // namespace

Story MakeStory(std::size_t characters) {
  Story story;
  std::u16string& text = story.text;
  text.reserve(characters + 4096);
  text += u"港町の灯台と月夜の船\r\n";  // the title line, which the opening shows
  std::size_t chapter = 1;
  do {
    if (chapter > 1) {
      story.lastJumpLine = static_cast<std::int32_t>(text.size() + 1);
      text += u"次の章へ。 >> " + Label(chapter) + u"\r\n";
    }
    text += Label(chapter) + u"\r\n";
    for (const std::u16string_view line : kProse) {
      text += line;
      text += u"\r\n";
    }
    ++chapter;
  } while (text.size() < characters);
  text += u"おしまい。 :: END\r\n";

  // A prose line near the middle: the first chapter's opening line past the half.
  const std::u16string opening = u"\r\n" + std::u16string(kProse.front());
  std::size_t middle = text.find(opening, text.size() / 2);
  if (middle == std::u16string::npos) middle = text.find(opening);
  story.plainLine = static_cast<std::int32_t>(middle + 3);
  return story;
}

std::vector<std::u16string> LinesOf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
    lines.emplace_back(text, start, end - start);
  return lines;
}

}  // namespace bench
