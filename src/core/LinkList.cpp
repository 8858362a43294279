/*
 * Keeps a circular doubly linked list through its last link only. The first link is the last's
 * next, so appending needs no walk, and remove keeps the selection and lastLink on links still in
 * the ring.
 */
#include "core/LinkList.h"

void LinkList::init() {
  lastLink = nullptr;
  selectedLink = nullptr;
  nLink = 0;
}

void LinkList::addLast(l4link_st* item) {
  if (!lastLink) {
    item->next = item;
    item->prev = item;
  } else {
    item->prev = lastLink;
    // The new link goes between the old last and the first, so the ring stays closed.
    item->next = lastLink->next;
    lastLink->next->prev = item;
    lastLink->next = item;
  }
  lastLink = item;
  ++nLink;
}

l4link_st* LinkList::first() const { return lastLink ? lastLink->next : nullptr; }

l4link_st* LinkList::next(const l4link_st* link) const {
  if (!link) return first();
  return link == lastLink ? nullptr : link->next;
}

l4link_st* LinkList::prev(const l4link_st* link) const {
  if (!link) return lastLink;
  return link == first() ? nullptr : link->prev;
}

l4link_st* LinkList::pop() {
  l4link_st* item = lastLink;
  if (item) remove(item);
  return item;
}

void LinkList::remove(l4link_st* link) {
  if (!link || !lastLink) return;
  // A link that points to itself is the only one, so removing it empties the list.
  bool alone = link->next == link;
  if (selectedLink == link) selectedLink = alone ? nullptr : link->prev;
  if (lastLink == link) lastLink = alone ? nullptr : link->prev;
  if (!alone) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
  }
  link->next = link->prev = nullptr;
  --nLink;
}
