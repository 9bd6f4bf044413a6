// The canonical order of a record's operations: opcodes ascending, and the
// moves of "am" and "bm" ascending, both by plain strcmp (so upper-case
// letters sort before lower-case ones).  The sort exchanges neighbours, which
// keeps equal keys in their original order.
#include <cstring>

#include "epd/epd.h"

static int Compare(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

// Exchanges neighbours a and a->next of a doubly linked list with the given
// head and tail.
template <typename Node>
static void SwapWithNext(Node* a, Node*& head, Node*& tail) {
  Node* b = a->next;
  Node* before = a->prev;
  Node* after = b->next;
  if (before != nullptr)
    before->next = b;
  else
    head = b;
  if (after != nullptr)
    after->prev = a;
  else
    tail = a;
  b->prev = before;
  b->next = a;
  a->prev = b;
  a->next = after;
}

// Adjacent-exchange passes over the list; key(node) gives the text compared.
template <typename Node, typename Key>
static void SortList(Node*& head, Node*& tail, Key key) {
  int count = 0;
  for (Node* n = head; n != nullptr; n = n->next) count++;
  for (int pass = 0; pass < count - 1; pass++) {
    bool swapped = false;
    Node* n = head;
    while (n != nullptr && n->next != nullptr) {
      if (Compare(key(n), key(n->next)) > 0) {
        SwapWithNext(n, head, tail);  // n moved one place on; compare it again
        swapped = true;
      } else {
        n = n->next;
      }
    }
    if (!swapped) break;
  }
}

void EPDNormalize(EpdRecord* epd) {
  if (epd == nullptr) return;
  // Step 1: operations by opcode.
  SortList(epd->head_eop, epd->tail_eop, [](const EopRecord* eop) { return eop->opcode; });
  // Step 2: the moves of am and bm by text.
  for (EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next)
    if (Compare(eop->opcode, "am") == 0 || Compare(eop->opcode, "bm") == 0)
      SortList(eop->head_eov, eop->tail_eov, [](const EovRecord* eov) { return eov->eov_text; });
}
