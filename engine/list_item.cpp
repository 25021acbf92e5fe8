/*
 * Picks one item out of a comma-separated list by walking its commas.
 */
#include "engine/list_item.h"

namespace engine {

std::u16string_view ListItemView(std::u16string_view list, int index) {
  if (index < 0) return list.substr(list.size());
  std::size_t start = 0;
  for (int count = 0;; ++count) {
    const std::size_t comma = list.find(u',', start);
    // Behind the last comma, `comma` is npos: substr cuts the too-long count at the list's end.
    if (count == index) return list.substr(start, comma - start);
    if (comma == std::u16string_view::npos) return list.substr(list.size());
    start = comma + 1;
  }
}

std::u16string ListItem(std::u16string_view list, int index) {
  return std::u16string(ListItemView(list, index));
}

}  // namespace engine
