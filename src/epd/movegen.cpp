// The toolkit's move generator: pseudo-legal moves on the mailbox board, with
// the extended 16 x 16 board telling which steps leave the board, then the
// legality test, SAN disambiguation and the mate and stalemate scan.
#include <utility>

#include "epd/epd.h"

using namespace epd;

// The list being generated.
static EpdMove* genbase = nullptr;
static int genroom = 0;

static std::int16_t Colour(int sq) { return cv_c_cpv[board[sq]]; }

// The first move of a new list, in a block with room for any complete list.
static void StartList() {
  std::int16_t blk = 0;
  int offset = 0;
  if (ply > 0 && tse.base != nullptr) {
    blk = tse.blk;
    offset = static_cast<int>(tse.base - treeblocks[blk].data()) + tse.count;
    if (offset + list_bound > tree_block) {
      blk++;
      offset = 0;
    }
  }
  while (static_cast<int>(treeblocks.size()) <= blk) treeblocks.emplace_back(tree_block);
  genbase = treeblocks[blk].data() + offset;
  genroom = tree_block - offset;
  tse.blk = blk;
  tse.base = genbase;
  tse.curr = nullptr;
  tse.count = 0;
}

static void Append(int frsq, int tosq, std::int16_t tocp, std::int16_t scmv) {
  if (tse.count >= genroom) EPDFatal("EPDGeneratePL: move tree overflow");
  EpdMove& m = genbase[tse.count++];
  m.flags = 0;
  m.frsq = static_cast<std::int16_t>(frsq);
  m.tosq = static_cast<std::int16_t>(tosq);
  m.frcp = board[frsq];
  m.tocp = tocp;
  m.scmv = scmv;
}

// A pawn arriving on its last rank promotes, knight first.
static void AppendPawn(int frsq, int tosq, bool last_rank) {
  if (last_rank) {
    for (std::int16_t scmv = scmv_ppn; scmv <= scmv_ppq; scmv++) Append(frsq, tosq, board[tosq], scmv);
  } else {
    Append(frsq, tosq, board[tosq], scmv_reg);
  }
}

static void GenPawn(int sq) {
  const std::int16_t actc = ese.actc;
  const std::int16_t enemy = inv_cv[actc];
  const int xi = XIndex(sq);
  const int rank = sq >> 3;
  // White moves along north (1), captures north-west (5) then north-east (4);
  // Black along south (3), captures south-west (6) then south-east (7).
  const int fwd = actc == c_w ? 1 : 3;
  const int caps[2] = {actc == c_w ? 5 : 6, actc == c_w ? 4 : 7};
  const int last = actc == c_w ? 7 : 0;
  const int start = actc == c_w ? 1 : 6;
  const int epfrom = actc == c_w ? 4 : 3;
  // Steps forward.
  if (xb[xi + xdvv[fwd]] != cp_x0) {
    const int to = sq + dvv[fwd];
    if (board[to] == cp_v0) {
      AppendPawn(sq, to, (to >> 3) == last);
      if (rank == start && board[to + dvv[fwd]] == cp_v0) Append(sq, to + dvv[fwd], cp_v0, scmv_reg);
    }
  }
  // Captures.
  for (int d : caps) {
    if (xb[xi + xdvv[d]] == cp_x0) continue;
    const int to = sq + dvv[d];
    if (Colour(to) == enemy) AppendPawn(sq, to, (to >> 3) == last);
  }
  // En passant: the target must be vacant with an enemy pawn just passed it.
  if (rank == epfrom && ese.epsq != sq_nil) {
    for (int d : caps) {
      if (xb[xi + xdvv[d]] == cp_x0) continue;
      const int to = sq + dvv[d];
      const int passed = to - dvv[fwd];
      if (to == ese.epsq && board[to] == cp_v0 && board[passed] == cv_cp_c_pv[enemy][p_p])
        Append(sq, to, cp_v0, scmv_epc);
    }
  }
}

// Single steps (knight, king) in directions first .. last.
static void GenSteps(int sq, int first, int last) {
  const int xi = XIndex(sq);
  for (int d = first; d <= last; d++) {
    if (xb[xi + xdvv[d]] == cp_x0) continue;
    const int to = sq + dvv[d];
    if (Colour(to) != ese.actc) Append(sq, to, board[to], scmv_reg);
  }
}

// Rays (bishop, rook, queen) in directions first .. last.
static void GenRays(int sq, int first, int last) {
  for (int d = first; d <= last; d++) {
    int xi = XIndex(sq);
    int to = sq;
    for (;;) {
      xi += xdvv[d];
      if (xb[xi] == cp_x0) break;
      to += dvv[d];
      const std::int16_t c = Colour(to);
      if (c == ese.actc) break;
      Append(sq, to, board[to], scmv_reg);
      if (c != c_v) break;
    }
  }
}

// Castling needs the king and rook on their original squares (the castling
// field of a record may claim rights the board does not have), the squares
// between them vacant, and the king's path not attacked.
static void GenCastling(int sq) {
  const bool white = ese.actc == c_w;
  const int home = white ? sq_e1 : sq_e8;
  if (sq != home) return;
  const std::int16_t rook = white ? cp_wr : cp_br;
  const std::int16_t enemy = inv_cv[ese.actc];
  const std::int16_t ks = white ? cf_wk : cf_bk;
  const std::int16_t qs = white ? cf_wq : cf_bq;
  if ((ese.cast & ks) && board[home + 3] == rook && board[home + 1] == cp_v0 && board[home + 2] == cp_v0 &&
      !EPDAttack(enemy, home) && !EPDAttack(enemy, home + 1) && !EPDAttack(enemy, home + 2))
    Append(home, home + 2, cp_v0, scmv_ccs);
  if ((ese.cast & qs) && board[home - 4] == rook && board[home - 1] == cp_v0 && board[home - 2] == cp_v0 &&
      board[home - 3] == cp_v0 && !EPDAttack(enemy, home) && !EPDAttack(enemy, home - 1) &&
      !EPDAttack(enemy, home - 2))
    Append(home, home - 2, cp_v0, scmv_cqs);
}

void EPDGeneratePL() {
  // Step 1: the list follows the current one (or starts at the tree base).
  StartList();
  if (ese.actc != c_w && ese.actc != c_b) return;  // nobody to move
  // Step 2: every piece of the side to move, a1 to h8.
  for (int sq = 0; sq < 64; sq++) {
    if (Colour(sq) != ese.actc) continue;
    switch (cv_p_cpv[board[sq]]) {
      case p_p: GenPawn(sq); break;
      case p_n: GenSteps(sq, 8, 15); break;
      case p_b: GenRays(sq, 4, 7); break;
      case p_r: GenRays(sq, 0, 3); break;
      case p_q: GenRays(sq, 0, 7); break;
      case p_k:
        GenSteps(sq, 0, 7);
        GenCastling(sq);
        break;
      default: EPDSwitchFault("EPDGeneratePL");
    }
  }
}

int EPDAttack(std::int16_t c, std::int16_t sq) {
  if (sq < 0 || sq > 63 || (c != c_w && c != c_b)) return 0;
  const int xi = XIndex(sq);
  // Pawns: a white pawn attacks from the south-west or south-east.
  const std::int16_t pawn = cv_cp_c_pv[c][p_p];
  for (int d : {c == c_w ? 6 : 4, c == c_w ? 7 : 5})
    if (xb[xi + xdvv[d]] != cp_x0 && board[sq + dvv[d]] == pawn) return 1;
  // Knights and the king.
  const std::int16_t knight = cv_cp_c_pv[c][p_n];
  for (int d = 8; d < 16; d++)
    if (xb[xi + xdvv[d]] != cp_x0 && board[sq + dvv[d]] == knight) return 1;
  const std::int16_t king = cv_cp_c_pv[c][p_k];
  for (int d = 0; d < 8; d++)
    if (xb[xi + xdvv[d]] != cp_x0 && board[sq + dvv[d]] == king) return 1;
  // Sliders: rook or queen along the files and ranks, bishop or queen along
  // the diagonals.
  for (int d = 0; d < 8; d++) {
    const std::int16_t slider = cv_cp_c_pv[c][d < 4 ? p_r : p_b];
    const std::int16_t queen = cv_cp_c_pv[c][p_q];
    int x = xi;
    int to = sq;
    for (;;) {
      x += xdvv[d];
      if (xb[x] == cp_x0) break;
      to += dvv[d];
      if (board[to] == cp_v0) continue;
      if (board[to] == slider || board[to] == queen) return 1;
      break;
    }
  }
  return 0;
}

int EPDInCheck() {
  const std::int16_t ksq = ese.actc == c_w ? ese.wksq : ese.bksq;
  return (ese.actc == c_w || ese.actc == c_b) && EPDAttack(inv_cv[ese.actc], ksq);
}

void EPDGenClean() {
  // Step 1: the pseudo-legal moves, each tried for legality.
  EPDGeneratePL();
  for (int i = 0; i < tse.count; i++) {
    EPDExecute(&tse.base[i]);
    EPDRetractUpdate();
  }
  // Step 2: remove the illegal moves by exchange with the last remaining one.
  int count = tse.count;
  int i = 0;
  while (i < count) {
    if (tse.base[i].flags & mf_ill) {
      count--;
      std::swap(tse.base[i], tse.base[count]);
    } else {
      i++;
    }
  }
  tse.count = static_cast<std::int16_t>(count);
  // Step 3: which pieces need their origin file or rank in SAN.
  for (int a = 0; a < count; a++) {
    EpdMove& m = tse.base[a];
    const std::int16_t piece = cv_p_cpv[m.frcp];
    if (piece != p_n && piece != p_b && piece != p_r && piece != p_q) continue;
    bool others = false, same_rank = false, same_file = false;
    for (int b = 0; b < count; b++) {
      const EpdMove& o = tse.base[b];
      if (b == a || o.frcp != m.frcp || o.tosq != m.tosq) continue;
      others = true;
      if ((o.frsq >> 3) == (m.frsq >> 3)) same_rank = true;
      if ((o.frsq & 7) == (m.frsq & 7)) same_file = true;
    }
    if (!others) continue;
    if (same_rank || !same_file) m.flags |= mf_sanf;
    if (same_file) m.flags |= mf_sanr;
  }
}

void EPDMLScanMate() {
  for (int i = 0; i < tse.count; i++) {
    EpdMove* m = &tse.base[i];
    EPDExecute(m);
    // The opponent's replies, tried until a legal one turns up.
    EPDGeneratePL();
    bool reply = false;
    for (int r = 0; r < tse.count && !reply; r++) {
      EPDExecute(&tse.base[r]);
      reply = (tse.base[r].flags & mf_ill) == 0;
      EPDRetractUpdate();
    }
    const int checked = EPDInCheck();
    EPDRetractUpdate();
    if (!reply) m->flags |= checked ? mf_chmt : (mf_stmt | mf_draw);
  }
}

void EPDGenMoves() {
  EPDGenClean();
  EPDMLScanMate();
}

std::int16_t EPDFetchMoveCount() { return tse.count; }

EpdMove* EPDFetchMove(int n) {
  if (tse.base == nullptr || n < 0 || n >= tse.count) return nullptr;
  return &tse.base[n];
}
