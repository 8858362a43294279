#pragma once
// The intrusive circular list that holds break keys, prompt entries and the
// fields of a form. An item starts with its link (derive from l4link_st first),
// so a link pointer is the item's address. The list does not own its items.
//
//   lastLink -> [C] -next-> [A] -next-> [B] -next-> [C]   (circular)
//   first() is lastLink->next; an empty list has no lastLink.

#include <cstdint>

struct l4link_st {
  l4link_st* next = nullptr;
  l4link_st* prev = nullptr;
};

class LinkList {
 public:
  LinkList() = default;
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;

  // Empties the header (the items are not touched).
  void init();
  // Appends `item` as the new last link; alone, it links to itself.
  void addLast(l4link_st* item);
  // The first link, or none when the list is empty.
  l4link_st* first() const;
  // The link after `link`: next of none is the first, next of the last is none.
  l4link_st* next(const l4link_st* link) const;
  // The link before `link`: previous of none is the last, previous of the first is none.
  l4link_st* prev(const l4link_st* link) const;
  // Unlinks and returns the last link; none when the list is empty.
  l4link_st* pop();
  // Unlinks `link`, which must be on this list. A selected link moves the
  // selection to its previous (none when it was alone); the last link likewise.
  void remove(l4link_st* link);

  l4link_st* last() const { return lastLink; }
  l4link_st* selected() const { return selectedLink; }
  void select(l4link_st* link) { selectedLink = link; }
  int32_t count() const { return nLink; }

 private:
  l4link_st* lastLink = nullptr;
  l4link_st* selectedLink = nullptr;
  int32_t nLink = 0;
};
