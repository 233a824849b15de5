// The chains of the scene (atoms, magnetic atoms, bond groups, polyhedra groups): each a singly linked list from its
// head in Scene_Model, its tail kept by its module, its members numbered from 1 as requests and dialogs number them.
#pragma once

namespace Scene_Group_Chain {

// Group n counted from 1, or nullptr for a number without a group.
template <class Group>
Group* nth(Group* head, int n) {
  if (n < 1) return nullptr;
  Group* g = head;
  for (int k = 1; g && k < n; ++k) g = g->next;
  return g;
}

template <class Group>
int count(const Group* head) {
  int n = 0;
  for (const Group* g = head; g; g = g->next) ++n;
  return n;
}

template <class Group>
void append(Group*& head, Group*& tail, Group* g) {
  if (head) {
    tail->next = g;
  } else {
    head = g;
  }
  tail = g;
}

// Takes group n out of the chain and hands it back for the caller to release; nullptr (and the chain as it was) for
// a number without a group.
template <class Group>
Group* unlink(Group*& head, Group*& tail, int n) {
  Group* g = nth(head, n);
  if (!g) return nullptr;
  Group* before = n == 1 ? nullptr : nth(head, n - 1);
  if (before) {
    before->next = g->next;
  } else {
    head = g->next;
  }
  if (tail == g) tail = before;
  return g;
}

// Every group out of the chain, head first, each handed to release.
template <class Group, class Release>
void release_all(Group*& head, Group*& tail, Release release) {
  while (head) {
    Group* g = head;
    head = g->next;
    release(g);
  }
  tail = nullptr;
}

}  // namespace Scene_Group_Chain
