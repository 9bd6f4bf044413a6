// Building, searching, cloning and releasing EPD records.  Operands hang off
// their operation and operations off their record in doubly linked lists;
// a record owns everything linked below it.
#include <cstdio>
#include <cstring>

#include "epd/epd.h"

using namespace epd;

// ---------------------------------------------------------------------------
// Operands.

EovRecord* EPDNewEOV() {
  // No constructor runs on this block, so each field gets its starting value by hand. A field
  // added to EovRecord needs its own line here.
  auto* eov = static_cast<EovRecord*>(EPDMemoryGrab(sizeof(EovRecord)));
  eov->eov_type = eov_none;
  eov->eov_text = nullptr;
  eov->prev = nullptr;
  eov->next = nullptr;
  return eov;
}

static EovRecord* CreateEOV(std::int16_t type, const char* text) {
  EovRecord* eov = EPDNewEOV();
  eov->eov_type = type;
  // A null text stays null instead of becoming an empty string, and EPDLocateEOV tests for that
  // before it compares.
  eov->eov_text = text != nullptr ? EPDStringGrab(text) : nullptr;
  return eov;
}

EovRecord* EPDCreateEOVStr(const char* text) { return CreateEOV(eov_str, text); }
EovRecord* EPDCreateEOVSym(const char* text) { return CreateEOV(eov_sym, text); }

// The number is stored as symbol text, so -15 becomes the symbol "-15". The 32-byte buffer has
// room for a 64-bit long, which needs at most 20 characters and the terminator.
EovRecord* EPDCreateEOVInt(long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", n);
  return CreateEOV(eov_sym, text);
}

// Type and links stay as they are, so an operand can be rewritten while its list is being walked.
// The old text is freed before the new one is read, so text must not point into this operand's own
// eov_text.
void EPDReplaceEOVStr(EovRecord* eov, const char* text) {
  if (eov == nullptr) return;
  EPDMemoryFree(eov->eov_text);
  eov->eov_text = text != nullptr ? EPDStringGrab(text) : nullptr;
}

// Neighbours are not relinked. The caller either has the operand outside any list or is releasing
// the whole list.
void EPDReleaseEOV(EovRecord* eov) {
  if (eov == nullptr) return;
  EPDMemoryFree(eov->eov_text);
  EPDMemoryFree(eov);
}

EovRecord* EPDCloneEOV(const EovRecord* eov) {
  if (eov == nullptr) return nullptr;
  return CreateEOV(eov->eov_type, eov->eov_text);
}

// ---------------------------------------------------------------------------
// Operations.

EopRecord* EPDNewEOP() {
  auto* eop = static_cast<EopRecord*>(EPDMemoryGrab(sizeof(EopRecord)));
  eop->opcode = nullptr;
  eop->head_eov = nullptr;
  eop->tail_eov = nullptr;
  eop->prev = nullptr;
  eop->next = nullptr;
  return eop;
}

EopRecord* EPDCreateEOP(const char* opcode) {
  EopRecord* eop = EPDNewEOP();
  if (opcode != nullptr) eop->opcode = EPDStringGrab(opcode);
  return eop;
}

// The operation takes ownership of the operand. Both links are overwritten, so the operand must
// not still be in another list.
void EPDAppendEOV(EopRecord* eop, EovRecord* eov) {
  if (eop == nullptr || eov == nullptr) return;
  eov->prev = eop->tail_eov;
  eov->next = nullptr;
  if (eop->tail_eov != nullptr)
    eop->tail_eov->next = eov;
  else
    eop->head_eov = eov;
  eop->tail_eov = eov;
}

// The comparison is exact, including letter case, and the first of several equal operands is
// returned.
EovRecord* EPDLocateEOV(const EopRecord* eop, const char* text) {
  if (eop == nullptr || text == nullptr) return nullptr;
  for (EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next)
    if (eov->eov_text != nullptr && std::strcmp(eov->eov_text, text) == 0) return eov;
  return nullptr;
}

std::int16_t EPDCountEOV(const EopRecord* eop) {
  std::int16_t count = 0;
  if (eop != nullptr)
    for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) count++;
  return count;
}

void EPDReleaseEOP(EopRecord* eop) {
  if (eop == nullptr) return;
  EovRecord* eov = eop->head_eov;
  while (eov != nullptr) {
    // The link is read first because the release frees the operand that holds it.
    EovRecord* next = eov->next;
    EPDReleaseEOV(eov);
    eov = next;
  }
  EPDMemoryFree(eop->opcode);
  EPDMemoryFree(eop);
}

EopRecord* EPDCloneEOP(const EopRecord* eop) {
  if (eop == nullptr) return nullptr;
  EopRecord* copy = EPDCreateEOP(eop->opcode);
  // Appending from head to tail keeps the operand order, which matters for variations, where each
  // move follows from the one before.
  for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next)
    EPDAppendEOV(copy, EPDCloneEOV(eov));
  return copy;
}

// ---------------------------------------------------------------------------
// Records.

EpdRecord* EPDNewEPD() {
  auto* epd = static_cast<EpdRecord*>(EPDMemoryGrab(sizeof(EpdRecord)));
  // A byte holds two squares, so 0xCC stores the value 12 in both halves.
  std::memset(epd->board, 0xCC, sizeof epd->board);  // every square vacant
  epd->actc = c_v;
  epd->cast = 0;
  epd->epsq = sq_nil;
  epd->head_eop = nullptr;
  epd->tail_eop = nullptr;
  return epd;
}

std::int16_t EPDGetCP(const EpdRecord* epd, int sq) {
  // Even squares use the low half of a byte and odd squares the high half: square 13 is the high
  // half of byte 6. sq is not range-checked here or in EPDPutCP.
  const std::uint8_t byte = epd->board[sq >> 1];
  return static_cast<std::int16_t>((sq & 1) ? (byte >> 4) : (byte & 0x0F));
}

void EPDPutCP(EpdRecord* epd, int sq, std::int16_t cp) {
  std::uint8_t& byte = epd->board[sq >> 1];
  // Masking to four bits keeps the value out of the other square's half. Putting 5 on square 3
  // turns a byte 0xCC into 0x5C, leaving square 2 unchanged.
  const auto half = static_cast<std::uint8_t>(cp & 0x0F);
  if (sq & 1)
    byte = static_cast<std::uint8_t>((byte & 0x0F) | (half << 4));
  else
    byte = static_cast<std::uint8_t>((byte & 0xF0) | half);
}

void EPDAppendEOP(EpdRecord* epd, EopRecord* eop) {
  if (epd == nullptr || eop == nullptr) return;
  eop->prev = epd->tail_eop;
  eop->next = nullptr;
  if (epd->tail_eop != nullptr)
    epd->tail_eop->next = eop;
  else
    epd->head_eop = eop;
  epd->tail_eop = eop;
}

EopRecord* EPDLocateEOP(const EpdRecord* epd, const char* opcode) {
  if (epd == nullptr || opcode == nullptr) return nullptr;
  for (EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next)
    if (eop->opcode != nullptr && std::strcmp(eop->opcode, opcode) == 0) return eop;
  return nullptr;
}

std::int16_t EPDCountEOP(const EpdRecord* epd) {
  std::int16_t count = 0;
  if (epd != nullptr)
    for (const EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next) count++;
  return count;
}

// Removes only the first operation with this opcode; later duplicates stay. A null record is
// caught by EPDLocateEOP, which then returns null.
void EPDDropIfLocEOP(EpdRecord* epd, const char* opcode) {
  EopRecord* eop = EPDLocateEOP(epd, opcode);
  if (eop == nullptr) return;
  // Both directions are relinked before the release. At either end of the list the record's head
  // or tail moves instead, and removing a sole operation leaves both null.
  if (eop->prev != nullptr)
    eop->prev->next = eop->next;
  else
    epd->head_eop = eop->next;
  if (eop->next != nullptr)
    eop->next->prev = eop->prev;
  else
    epd->tail_eop = eop->prev;
  EPDReleaseEOP(eop);
}

void EPDReleaseOperations(EpdRecord* epd) {
  if (epd == nullptr) return;
  EopRecord* eop = epd->head_eop;
  while (eop != nullptr) {
    EopRecord* next = eop->next;
    EPDReleaseEOP(eop);
    eop = next;
  }
  // Without this reset the record would point at freed operations, and the next EPDAppendEOP would
  // write through the old tail.
  epd->head_eop = nullptr;
  epd->tail_eop = nullptr;
}

void EPDReleaseEPD(EpdRecord* epd) {
  if (epd == nullptr) return;
  EPDReleaseOperations(epd);
  EPDMemoryFree(epd);
}

// Copies only the position fields; the copy starts with an empty operation list.
EpdRecord* EPDCloneEPDBase(const EpdRecord* epd) {
  if (epd == nullptr) return nullptr;
  EpdRecord* copy = EPDNewEPD();
  std::memcpy(copy->board, epd->board, sizeof copy->board);
  copy->actc = epd->actc;
  copy->cast = epd->cast;
  copy->epsq = epd->epsq;
  return copy;
}

EpdRecord* EPDCloneEPD(const EpdRecord* epd) {
  EpdRecord* copy = EPDCloneEPDBase(epd);
  // A null record gives a null copy, so this test also guards the read of epd->head_eop.
  if (copy != nullptr)
    for (const EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next)
      EPDAppendEOP(copy, EPDCloneEOP(eop));
  return copy;
}
