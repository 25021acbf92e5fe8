/*
 * Looks messages up in the gettext catalogue and builds finished texts from them; a text must be
 * looked up before it is filled, since the catalogue knows it only with its braces.
 */
#include "tessivel/translation/translation.h"

#include <libintl.h>

#include <algorithm>

namespace tessivel {

const char* Tr(const char* english) { return dgettext(kTextDomain, english); }

std::string Fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  constexpr std::size_t npos = std::string_view::npos;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == npos ? npos : text.find('}', open);
    // No complete "{...}" is left, so the rest goes out unchanged.
    if (close == npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto given = std::find_if(values.begin(), values.end(),
                                    [name](const auto& value) { return value.first == name; });
    if (given == values.end()) {
      // Only the brace is passed over, so a part inside the failed name is still found: with line
      // = 3, "{ {line}" gives "{ 3".
      out += '{';
      at = open + 1;
    } else {
      out.append(given->second);
      at = close + 1;
    }
  }
  return out;
}

std::string Paragraphs(std::initializer_list<const char*> paragraphs) {
  std::string text;
  for (const char* paragraph : paragraphs) {
    // The empty line appears only if the paragraph before ends in its own newline.
    if (!text.empty()) text += '\n';
    text += paragraph;
  }
  return text;
}

std::string Lines(std::initializer_list<const char*> pieces) {
  std::string text;
  for (const char* piece : pieces) text += piece;
  return text;
}

}  // namespace tessivel
