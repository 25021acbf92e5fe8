/*
 * Joins words into one question from left to right, feeding the text so far back in as {words}:
 * three words give "AON or AOFF or END?".
 */
#include "tessivel/check/near_words.h"

#include "tessivel/translation/translation.h"

namespace tessivel::check {

std::string AskedAfter(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text = text.empty() ? word : Fill(Tr("{words} or {word}"), {{"words", text}, {"word", word}});
  }
  return text.empty() ? text : Fill(Tr("{words}?"), {{"words", text}});
}

}  // namespace tessivel::check
