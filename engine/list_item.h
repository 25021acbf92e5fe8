#pragma once

#include <string>
#include <string_view>

namespace engine {

// The item numbered `index` (from 0) of a comma-separated list, as it stands, spaces included;
// empty when the list has no such item or the index is negative.
std::u16string ListItem(std::u16string_view list, int index);

// The same item as a view into `list`, so that its place in the list is its data() minus the
// list's. An item that is not there is an empty view at the list's end.
std::u16string_view ListItemView(std::u16string_view list, int index);

}  // namespace engine
