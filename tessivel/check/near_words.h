#pragma once
// Words written a letter off: how a misspelt command word ("AOF", "EDN") or a misspelt command
// of tessivel's own ("chek") is told which words were likely meant.

#include <string>
#include <string_view>
#include <vector>

namespace tessivel::check {

enum class Nearness { kFar, kOneLetter, kSwapped };

// How `written` becomes `word`: by one letter added, dropped or changed ("AOF" for "AON" and
// "AOFF"), or by two neighbours swapped ("EDN" for "END"). The same word is far: nothing to
// suggest.
template <typename Char>
Nearness NearnessOf(std::basic_string_view<Char> written, std::basic_string_view<Char> word) {
  if (written == word) return Nearness::kFar;
  if (written.size() == word.size()) {
    std::size_t i = 0;
    while (written[i] == word[i]) ++i;
    if (i + 1 < word.size() && written[i] == word[i + 1] && written[i + 1] == word[i] &&
        written.substr(i + 2) == word.substr(i + 2)) {
      return Nearness::kSwapped;
    }
    return written.substr(i + 1) == word.substr(i + 1) ? Nearness::kOneLetter : Nearness::kFar;
  }
  const auto longer = written.size() > word.size() ? written : word;
  const auto shorter = written.size() > word.size() ? word : written;
  if (longer.size() != shorter.size() + 1) return Nearness::kFar;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  return shorter.substr(i) == longer.substr(i + 1) ? Nearness::kOneLetter : Nearness::kFar;
}

// The words of `words` one letter away from `written`, in their order; a word whose letters are
// all there, two of them swapped, is taken alone ("EDN" is "END", not also "EON").
template <typename Char>
std::vector<std::basic_string_view<Char>> NearWords(
    std::basic_string_view<Char> written, const std::vector<std::basic_string_view<Char>>& words) {
  std::vector<std::basic_string_view<Char>> changed;
  std::vector<std::basic_string_view<Char>> swapped;
  for (const auto word : words) {
    switch (NearnessOf(written, word)) {
      case Nearness::kSwapped:
        swapped.push_back(word);
        break;
      case Nearness::kOneLetter:
        changed.push_back(word);
        break;
      case Nearness::kFar:
        break;
    }
  }
  return swapped.empty() ? changed : swapped;
}

// "AON?", "AON or AOFF?": the words asked after, in the author's language; empty for none.
std::string AskedAfter(const std::vector<std::string>& words);

}  // namespace tessivel::check
