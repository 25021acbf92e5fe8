#include "engine/list_item.h"

#include <gtest/gtest.h>

namespace {

TEST(ListItem, PicksItemsAsTheyStand) {
  struct Case {
    std::u16string list;
    int index;
    std::u16string item;
  } cases[] = {
      {u"[out],[stay]", 0, u"[out]"},
      {u"[out],[stay]", 1, u"[stay]"},
      {u"[out],[stay]", 2, u""},
      {u"[out], [stay]", 1, u" [stay]"},  // spaces are part of the item
      {u"a,,c", 1, u""},
      {u",b", 0, u""},
      {u"a,", 1, u""},
      {u"a,b", -1, u""},
      {u"", 0, u""},
      {u"single", 0, u"single"},
      {u"single", 1, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ListItem(c.list, c.index), c.item) << "index " << c.index;
    // The view is the same item, and lies inside the list (a missing one at its end).
    const std::u16string_view view = engine::ListItemView(c.list, c.index);
    EXPECT_EQ(view, c.item) << "index " << c.index;
    EXPECT_GE(view.data(), c.list.data());
    EXPECT_LE(view.data() + view.size(), c.list.data() + c.list.size());
  }
}

}  // namespace
