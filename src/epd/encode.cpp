// Writing records as EPD text, and moving positions between records (or
// plain arrays of colour-pieces) and the toolkit's current position.
#include <cctype>
#include <cstring>

#include "epd/epd.h"

using namespace epd;

// Turns a record into EPD text and moves positions between records, 64-square arrays and the
// shared current position in board and ese. Squares are numbered rank * 8 + file, so a1 is 0 and
// h8 is 63. Text is made only from a record: EPDSet first wraps an array or the current position
// in a temporary one. In the other direction, positions pass through a local array to SetCurrent,
// which alone here writes the shared state. Encoding reorders the caller's record, and a null
// record gives empty text.
std::string EPDEncode(EpdRecord* epd) {
  std::string text;
  if (epd == nullptr) return text;
  // Step 1: canonical order.
  EPDNormalize(epd);
  // Step 2: piece placement, rank 8 first, runs of vacant squares as digits.
  for (int rank = 7; rank >= 0; rank--) {
    int run = 0;
    for (int file = 0; file < 8; file++) {
      const std::int16_t cp = EPDGetCP(epd, rank * 8 + file);
      if (cp == cp_v0) {
        run++;
        continue;
      }
      // Vacant squares were handled above, so a value past cp_bk is no piece and must not index
      // the tables below.
      if (cp > cp_bk) EPDSwitchFault("EPDEncode");
      // A piece ends the run of vacant squares: a rank with only a white pawn on its e-file gives
      // "4", "P", and then "3" after the loop.
      if (run > 0) text += static_cast<char>('0' + run);
      run = 0;
      const char letter = ascpv[cv_p_cpv[cp]];
      text += cv_c_cpv[cp] == c_w ? letter : static_cast<char>(std::tolower(letter));
    }
    if (run > 0) text += static_cast<char>('0' + run);
    if (rank > 0) text += '/';
  }
  // Step 3: the side to move.
  if (epd->actc != c_w && epd->actc != c_b) EPDSwitchFault("EPDEncode");
  text += ' ';
  text += asccv[epd->actc];
  text += ' ';
  // Step 4: castling availability.
  if (epd->cast == 0) {
    text += '-';
  } else {
    // DecodeCastling accepts the letters in this order only.
    if (epd->cast & cf_wk) text += 'K';
    if (epd->cast & cf_wq) text += 'Q';
    if (epd->cast & cf_bk) text += 'k';
    if (epd->cast & cf_bq) text += 'q';
  }
  // Step 5: the en-passant target.
  text += ' ';
  if (epd->epsq == sq_nil) {
    text += '-';
  } else {
    if (epd->epsq < 0 || epd->epsq > 63) EPDSwitchFault("EPDEncode");
    // The low three bits are the file and the rest the rank: square 20 gives file 4 and rank 2,
    // which is e3.
    text += ascfv[epd->epsq & 7];
    text += ascrv[epd->epsq >> 3];
  }
  // Step 6: the operations.
  for (const EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next) {
    text += ' ';
    if (eop->opcode != nullptr) text += eop->opcode;
    for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) {
      const char* operand = eov->eov_text != nullptr ? eov->eov_text : "";
      text += ' ';
      switch (eov->eov_type) {
        case eov_str:
          text += '"';
          text += operand;
          text += '"';
          break;
        case eov_sym: text += operand; break;
        default: EPDSwitchFault("EPDEncode");
      }
    }
    text += ';';
  }
  return text;
}

// A colour-piece from outside the toolkit, with anything that is no piece
// taken as a vacant square.
static std::int16_t SoundCP(std::int16_t cp) { return (cp >= cp_wp && cp <= cp_bk) ? cp : cp_v0; }

// The caller must release the record. Only the squares are sanitised; the other fields are stored
// as given, and EPDEncode checks the side and the en-passant square later.
EpdRecord* EPDSet(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq) {
  EpdRecord* epd = EPDNewEPD();
  for (int sq = 0; sq < 64; sq++) EPDPutCP(epd, sq, SoundCP(rbp[sq]));
  epd->actc = actc;
  epd->cast = cast;
  epd->epsq = epsq;
  return epd;
}

std::string EPDGenBasic(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq) {
  EpdRecord* epd = EPDSet(rbp, actc, cast, epsq);
  std::string text = EPDEncode(epd);
  EPDReleaseEPD(epd);
  return text;
}

std::string EPDGenBasicCurrent() { return EPDGenBasic(board, ese.actc, ese.cast, ese.epsq); }

// Makes the position current: board, environment and king squares (the last
// king found wins; -1 when a side has none).
static void SetCurrent(const std::int16_t (&rb)[64], std::int16_t actc, std::int16_t cast,
                       std::int16_t epsq) {
  // Cleared first, so that a side without a king does not keep the square from the previous
  // position.
  ese.wksq = sq_nil;
  ese.bksq = sq_nil;
  for (int sq = 0; sq < 64; sq++) {
    board[sq] = SoundCP(rb[sq]);
    if (board[sq] == cp_wk) ese.wksq = static_cast<std::int16_t>(sq);
    if (board[sq] == cp_bk) ese.bksq = static_cast<std::int16_t>(sq);
  }
  ese.actc = actc;
  ese.cast = cast;
  ese.epsq = epsq;
}

void EPDRealize(const EpdRecord* epd) {
  if (epd == nullptr) return;
  std::int16_t rb[64];
  for (int sq = 0; sq < 64; sq++) rb[sq] = EPDGetCP(epd, sq);
  SetCurrent(rb, epd->actc, epd->cast, epd->epsq);
}

void EPDSetCurrentPosition(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq) {
  std::int16_t rb[64];
  // rbp must hold 64 entries; the copy supplies the fixed-size array SetCurrent takes.
  for (int sq = 0; sq < 64; sq++) rb[sq] = rbp[sq];
  SetCurrent(rb, actc, cast, epsq);
}

void EPDInitArray() {
  static constexpr std::int16_t back[8] = {p_r, p_n, p_b, p_q, p_k, p_b, p_n, p_r};
  std::int16_t rb[64];
  for (int file = 0; file < 8; file++) {
    rb[file] = cv_cp_c_pv[c_w][back[file]];
    rb[8 + file] = cp_wp;
    for (int rank = 2; rank < 6; rank++) rb[rank * 8 + file] = cp_v0;
    rb[48 + file] = cp_bp;
    rb[56 + file] = cv_cp_c_pv[c_b][back[file]];
  }
  SetCurrent(rb, c_w, cf_wk | cf_wq | cf_bk | cf_bq, sq_nil);
}

std::int16_t EPDFetchACTC() { return ese.actc; }
std::int16_t EPDFetchCAST() { return ese.cast; }
std::int16_t EPDFetchEPSQ() { return ese.epsq; }

// The result is a snapshot in a shared buffer: later changes to board do not show in it, and the
// next call overwrites it.
const std::int16_t* EPDFetchBoard() {
  std::memcpy(ret_rb, board, sizeof ret_rb);
  return ret_rb;
}

// A square off the board reads as vacant, so the caller cannot tell the two apart.
std::int16_t EPDFetchCP(int sq) { return (sq >= 0 && sq < 64) ? board[sq] : cp_v0; }
