// Reading a move written in any of the toolkit's notation styles.  Every
// style vector the current list can make a difference for is tried, the
// canonical one first, and the first move whose spelling matches wins.  So
// canonical SAN always wins over variant spellings, and an ambiguous short
// form never matches because no style writes less than the needed origin.
#include <cctype>
#include <cstring>
#include <string>

#include "epd/epd.h"

using namespace epd;

// How many values of each slot can matter for the moves of the current list.
static void SlotLimits(int (&limits)[style_slots]) {
  bool capture = false, check = false, castle = false, promote = false, pawn = false;
  bool mate = false, en_passant = false, draw = false, quiet = false;
  bool lacks_file = false, lacks_rank = false;
  for (int i = 0; i < tse.count; i++) {
    const EpdMove& m = tse.base[i];
    if (m.tocp != cp_v0 || m.scmv == scmv_epc) capture = true;
    if (m.flags & mf_chk) check = true;
    if (m.scmv == scmv_ccs || m.scmv == scmv_cqs) castle = true;
    if (m.scmv >= scmv_ppn) promote = true;
    if (EPDPieceFromCP(m.frcp) == p_p) pawn = true;
    if (m.flags & mf_chmt) mate = true;
    if (m.scmv == scmv_epc) en_passant = true;
    if (m.flags & mf_draw) draw = true;
    if (m.tocp == cp_v0 && m.scmv != scmv_epc) quiet = true;
    if (!(m.flags & mf_sanf)) lacks_file = true;
    if (!(m.flags & mf_sanr)) lacks_rank = true;
  }
  limits[0] = capture ? 5 : 1;
  limits[1] = 2;
  limits[2] = check ? 3 : 1;
  limits[3] = castle ? 5 : 1;
  limits[4] = promote ? 4 : 1;
  limits[5] = pawn ? 2 : 1;
  limits[6] = mate ? 4 : 1;
  limits[7] = en_passant ? 2 : 1;
  limits[8] = draw ? 2 : 1;
  limits[9] = quiet ? 2 : 1;
  limits[10] = lacks_file ? 3 : 1;
  limits[11] = lacks_rank ? 3 : 1;
}

// Steps 1 to 4 of the flexible reader: the style vectors as an odometer,
// slot 0 turning fastest.
static EpdMove* DecodeByStyles(const char* text) {
  int limits[style_slots];
  SlotLimits(limits);
  // A lower-case copy of at most the first 16 characters.
  char lower[san_size + 1];
  int n = 0;
  for (; n < san_size && text[n] != '\0'; n++)
    lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
  lower[n] = '\0';
  EpdStyle style{};
  char san[san_size];
  for (;;) {
    const char* target = style[1] == 1 ? lower : text;
    for (int i = 0; i < tse.count; i++) {
      EPDSANEncodeAux(&tse.base[i], san, style);
      if (std::strcmp(san, target) == 0) return &tse.base[i];
    }
    int slot = 0;
    while (slot < style_slots) {
      if (++style[slot] < limits[slot]) break;
      style[slot] = 0;
      slot++;
    }
    if (slot == style_slots) return nullptr;
  }
}

// Coordinate notation, as engines write moves: origin and destination
// squares, optionally with '-' or 'x' between them and a promotion letter
// (with or without '=') after them.  Castling is the king's two-square move.
static EpdMove* DecodeCoordinates(const char* text) {
  const char* p = text;
  if (!EPDCheckFile(p[0]) || !EPDCheckRank(p[1])) return nullptr;
  const int frsq = EPDEvaluateRank(p[1]) * 8 + EPDEvaluateFile(p[0]);
  p += 2;
  if (*p == '-' || *p == 'x' || *p == 'X') p++;
  if (!EPDCheckFile(p[0]) || !EPDCheckRank(p[1])) return nullptr;
  const int tosq = EPDEvaluateRank(p[1]) * 8 + EPDEvaluateFile(p[0]);
  p += 2;
  int promote = -1;
  if (*p == '=') p++;
  if (*p != '\0') {
    promote = EPDEvaluatePiece(*p++);
    if (promote < p_n || promote > p_q) return nullptr;
  }
  if (*p != '\0') return nullptr;
  for (int i = 0; i < tse.count; i++) {
    EpdMove& m = tse.base[i];
    if (m.frsq != frsq || m.tosq != tosq) continue;
    if (cv_p_scmvv[m.scmv & 7] == promote) return &m;
  }
  return nullptr;
}

// The text without trailing check and mate marks ('+', '#', "ch").
static std::string WithoutMarks(const char* text) {
  std::string s(text);
  for (;;) {
    const std::size_t n = s.size();
    if (n > 2 && (s[n - 1] == '+' || s[n - 1] == '#')) {
      s.pop_back();
    } else if (n > 3 && EPDCICharEqual(s[n - 2], 'c') && EPDCICharEqual(s[n - 1], 'h')) {
      s.resize(n - 2);
    } else {
      return s;
    }
  }
}

EpdMove* EPDSANDecodeFlex(const char* text) {
  if (text == nullptr || *text == '\0' || tse.base == nullptr) return nullptr;
  if (EpdMove* move = DecodeByStyles(text)) return move;
  // Beyond the styles: coordinates, and marks of check or mate that the move
  // does not deserve (a record may claim a check that is not there).
  if (EpdMove* move = DecodeCoordinates(text)) return move;
  const std::string bare = WithoutMarks(text);
  if (bare.size() == std::strlen(text)) return nullptr;
  if (EpdMove* move = DecodeByStyles(bare.c_str())) return move;
  return DecodeCoordinates(bare.c_str());
}

EpdMove* EPDSANDecodeAux(const char* text, int strict) {
  if (!strict) return EPDSANDecodeFlex(text);
  if (text == nullptr || tse.base == nullptr) return nullptr;
  char san[san_size];
  for (int i = 0; i < tse.count; i++) {
    EPDSANEncode(&tse.base[i], san);
    if (std::strcmp(san, text) == 0) return &tse.base[i];
  }
  return nullptr;
}
