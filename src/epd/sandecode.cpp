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

// How many values of each slot can matter for the given moves.
static void SlotLimits(EpdMove* const* moves, int count, int (&limits)[style_slots]) {
  bool capture = false, check = false, castle = false, promote = false, pawn = false;
  bool mate = false, en_passant = false, draw = false, quiet = false;
  bool lacks_file = false, lacks_rank = false;
  for (int i = 0; i < count; i++) {
    const EpdMove& m = *moves[i];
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

// Whether some spelling of the move could be the text (in either case):
// every spelling writes the destination square, except the castling ones,
// which write "O" or "0", and the pawn captures, which may leave out the
// destination rank.
static bool MaySpell(const EpdMove& m, const char* lower) {
  if ((m.scmv == scmv_ccs || m.scmv == scmv_cqs) && (std::strchr(lower, 'o') || std::strchr(lower, '0')))
    return true;
  if (!std::strchr(lower, ascfv[m.tosq & 7])) return false;
  const bool pawn_capture = EPDPieceFromCP(m.frcp) == p_p && (m.tocp != cp_v0 || m.scmv == scmv_epc);
  return pawn_capture || std::strchr(lower, ascrv[m.tosq >> 3]) != nullptr;
}

// The order in which the odometer below visits style vectors: slot 0 turns
// fastest, so the highest slot that differs decides.
static bool Earlier(const EpdStyle& a, const EpdStyle& b) {
  for (int slot = style_slots - 1; slot >= 0; slot--)
    if (a[slot] != b[slot]) return a[slot] < b[slot];
  return false;
}

// Steps 1 to 4 of the flexible reader.  The reader tries the style vectors
// as an odometer, slot 0 turning fastest, and for each vector the moves of
// the list in order; the first spelling that fits wins.  That winner is
// found here move by move: each move that some spelling could fit turns
// only the slots that can change its own spelling (any other slot at zero
// gives the same text, and an earlier vector), and the winner is the fit
// with the earliest vector, then the earliest place in the list.  The work
// is the sum over the moves, not the product of every slot any move needs,
// so a text that fits nothing is refused quickly in every position.
static EpdMove* DecodeByStyles(const char* text) {
  // No spelling is longer than the SAN buffer holds.
  if (std::strlen(text) >= static_cast<std::size_t>(san_size)) return nullptr;
  // A lower-case copy.
  char lower[san_size];
  int n = 0;
  for (; text[n] != '\0'; n++)
    lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
  lower[n] = '\0';
  EpdMove* best = nullptr;
  EpdStyle best_style{};
  char san[san_size];
  for (int i = 0; i < tse.count; i++) {
    EpdMove* move = &tse.base[i];
    if (!MaySpell(*move, lower)) continue;
    int limits[style_slots];
    SlotLimits(&move, 1, limits);
    // This move's vectors in the odometer's order, up to the best fit so
    // far (an equal vector loses to the earlier move).
    EpdStyle style{};
    for (;;) {
      if (best && !Earlier(style, best_style)) break;
      EPDSANEncodeAux(move, san, style);
      if (std::strcmp(san, style[1] == 1 ? lower : text) == 0) {
        best = move;
        best_style = style;
        break;
      }
      int slot = 0;
      while (slot < style_slots) {
        if (++style[slot] < limits[slot]) break;
        style[slot] = 0;
        slot++;
      }
      if (slot == style_slots) break;
    }
  }
  return best;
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
