/*
 * Checks LinkList over l4link_st nodes embedded in the items themselves. A lone node links to
 * itself, but next and prev from null start at an end and give null past either end instead of
 * wrapping. Removing the selected node moves the selection to the node before it, and pop on an
 * empty list gives null.
 */
#include <gtest/gtest.h>

#include "core/LinkList.h"

namespace {
// Item inherits the link, so static_cast turns a returned l4link_st pointer back into its Item.
struct Item : l4link_st {
  int value;
  explicit Item(int v) : value(v) {}
};
// A null link reads as 0, so an expected end shows up as a failed comparison rather than a crash.
int valueOf(l4link_st* link) { return link ? static_cast<Item*>(link)->value : 0; }
}  // namespace

TEST(LinkListTest, WalksBothWaysAndStopsAtTheEnds) {
  LinkList list;
  Item a(1), b(2), c(3);
  EXPECT_EQ(list.first(), nullptr);
  list.addLast(&a);
  EXPECT_EQ(a.next, &a);  // alone, it links to itself
  list.addLast(&b);
  list.addLast(&c);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(valueOf(list.next(nullptr)), 1);
  EXPECT_EQ(valueOf(list.next(&a)), 2);
  EXPECT_EQ(list.next(&c), nullptr);
  EXPECT_EQ(valueOf(list.prev(nullptr)), 3);
  EXPECT_EQ(list.prev(&a), nullptr);
}

TEST(LinkListTest, RemoveMovesSelectionAndLast) {
  LinkList list;
  Item a(1), b(2), c(3);
  list.addLast(&a);
  list.addLast(&b);
  list.addLast(&c);
  list.select(&b);
  list.remove(&b);
  EXPECT_EQ(list.selected(), &a);
  list.remove(&c);
  EXPECT_EQ(list.last(), &a);
  list.select(&a);
  EXPECT_EQ(list.pop(), &a);
  EXPECT_EQ(list.selected(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.pop(), nullptr);
}
