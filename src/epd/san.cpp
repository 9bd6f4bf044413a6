// SAN output in every notation style the toolkit knows.  The all-zero style
// is canonical SAN; the other styles are the spellings people and programs
// use, which the flexible reader (sandecode.cpp) tries in turn.
#include <cctype>
#include <cstring>

#include "epd/epd.h"

using namespace epd;

static void PutChar(char c) {
  if (lsani >= san_size - 1) EPDFatal("EPDSANEncodeChar: overflow");
  lsan[lsani++] = c;
}

static void PutText(const char* text) {
  while (*text != '\0') PutChar(*text++);
}

static void PutFile(int sq) { PutChar(ascfv[sq & 7]); }
static void PutRank(int sq) { PutChar(ascrv[sq >> 3]); }

static void PutSquare(int sq) {
  PutFile(sq);
  PutRank(sq);
}

// Slot 0: the capture mark.
static void PutCaptureMark(std::int16_t value) {
  static constexpr const char* marks[5] = {"x", "", ":", "*", "-"};
  PutText(marks[(value >= 0 && value < 5) ? value : 0]);
}

// Slot 4: the promotion spelling.
static void PutPromotion(const EpdMove* move, std::int16_t value) {
  const char letter = ascpv[cv_p_scmvv[move->scmv]];
  switch (value) {
    case 1: PutChar(letter); break;
    case 2:
      PutChar('/');
      PutChar(letter);
      break;
    case 3:
      PutChar('(');
      PutChar(letter);
      PutChar(')');
      break;
    default:
      PutChar('=');
      PutChar(letter);
      break;
  }
}

// Knight, bishop, rook, queen and king moves: letter, the origin as needed or
// as the style asks, capture mark or separator, destination.
static void PutPieceMove(const EpdMove* move, const EpdStyle& style, bool capture) {
  PutChar(ascpv[cv_p_cpv[move->frcp]]);
  const bool need_file = (move->flags & mf_sanf) != 0;
  const bool need_rank = (move->flags & mf_sanr) != 0;
  if (need_file || style[10] == 1 || (style[10] == 2 && need_rank)) PutFile(move->frsq);
  if (need_rank || style[11] == 1 || (style[11] == 2 && need_file)) PutRank(move->frsq);
  if (capture)
    PutCaptureMark(style[0]);
  else if (style[9] == 1)
    PutChar('-');
  PutSquare(move->tosq);
}

static void PutPawnMove(const EpdMove* move, const EpdStyle& style, bool capture) {
  PutFile(move->frsq);
  if (style[11] == 1) PutRank(move->frsq);
  if (!capture) {
    if (style[9] == 1) PutChar('-');
    if (style[10] == 1) PutFile(move->tosq);
    PutRank(move->tosq);
  } else {
    PutCaptureMark(style[0]);
    PutFile(move->tosq);
    if (style[5] != 1) PutRank(move->tosq);
    if (move->scmv == scmv_epc && style[7] == 1) PutText("ep");
  }
  if (move->scmv >= scmv_ppn && move->scmv <= scmv_ppq) PutPromotion(move, style[4]);
}

// Slot 3: castling.
static void PutCastling(const EpdMove* move, const EpdStyle& style) {
  static constexpr const char* king_side[4] = {"O-O", "0-0", "OO", "00"};
  static constexpr const char* queen_side[4] = {"O-O-O", "0-0-0", "OOO", "000"};
  const int value = (style[3] >= 0 && style[3] < 4) ? style[3] : 0;
  if (style[3] == 4)
    PutPieceMove(move, style, false);
  else
    PutText(move->scmv == scmv_ccs ? king_side[value] : queen_side[value]);
}

void EPDSANEncodeAux(const EpdMove* move, char (&san)[san_size], const EpdStyle& style) {
  lsani = 0;
  // Step 1: an illegal move is marked.
  if (move->flags & mf_ill) PutChar('*');
  const bool capture = move->tocp != cp_v0 || move->scmv == scmv_epc;
  // Steps 2 to 4: the move itself.
  switch (EPDPieceFromCP(move->frcp)) {
    case p_p: PutPawnMove(move, style, capture); break;
    case p_n:
    case p_b:
    case p_r:
    case p_q: PutPieceMove(move, style, capture); break;
    case p_k:
      if (move->scmv == scmv_ccs || move->scmv == scmv_cqs)
        PutCastling(move, style);
      else
        PutPieceMove(move, style, capture);
      break;
    default: EPDSwitchFault("EPDSANEncodeAux");
  }
  // Step 5: check, mate and draw marks.
  if (move->flags & mf_chmt) {
    static constexpr const char* marks[4] = {"#", "", "+", "++"};
    PutText(marks[(style[6] >= 0 && style[6] < 4) ? style[6] : 0]);
  } else if (move->flags & mf_chk) {
    static constexpr const char* marks[3] = {"+", "", "ch"};
    PutText(marks[(style[2] >= 0 && style[2] < 3) ? style[2] : 0]);
  }
  if ((move->flags & mf_draw) && style[8] == 1) PutChar('=');
  // Step 6: letter case, terminators, copy out.
  if (style[1] == 1)
    for (int i = 0; i < lsani; i++)
      lsan[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lsan[i])));
  for (int i = lsani; i < san_size; i++) lsan[i] = '\0';
  std::memcpy(san, lsan, san_size);
}

void EPDSANEncode(const EpdMove* move, char (&san)[san_size]) {
  static constexpr EpdStyle canonical{};
  EPDSANEncodeAux(move, san, canonical);
}
