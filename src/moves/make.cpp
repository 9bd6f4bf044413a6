// Making moves.  position[ply + 1] is a copy of position[ply] edited in place:
// piece sets, occupancies (normal and rotated), the slider unions, board[],
// both keys, material, counts, king squares, castling rights, the en-passant
// target and the fifty-move counter.  There is no unmake; the search simply
// goes back to the record of the ply it came from.
#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "common/game.h"
#include "common/output.h"
#include "moves/moves.h"

bool wide_record_copy = ProcessorHasAvx();

namespace {

// The random numbers of one colour and kind of piece.
template <int W>
constexpr const std::uint64_t* RandomOf(int kind) {
  switch (kind) {
    case pawn: return W ? w_pawn_random : b_pawn_random;
    case knight: return W ? w_knight_random : b_knight_random;
    case bishop: return W ? w_bishop_random : b_bishop_random;
    case rook: return W ? w_rook_random : b_rook_random;
    case queen: return W ? w_queen_random : b_queen_random;
    default: return W ? w_king_random : b_king_random;
  }
}

template <int W>
inline std::int8_t& Castle(BoardState& p) {
  return W ? p.w_castle : p.b_castle;
}
template <int W>
inline const std::uint64_t* CastleRandom() {
  return W ? castle_random_w : castle_random_b;
}

// Non-pawn material in pawn units, by piece code.
constexpr std::int8_t piece_units[8] = {0, 0, 3, 0, 0, 3, 5, 9};

// The moves that happen every time take short paths of their own: one
// routine for each kind of piece, and one for the pawn step that neither
// captures nor promotes.  Castling, promotions, en passant and the loss of
// castling rights are routines of their own, out of their way.
//
// The parts that move a piece read the record `s` the move is made from and
// write `p`, the record being made: reading the record that was copied
// rather than the copy just written lets no load wait on a store.  They are
// given `s` only for the first change the move makes; after that (the rook
// of a castling, the per-piece parts called on their own after the copy)
// `s` and `p` are the same record.

// The copy of the record the move is made from, all but the three rotated
// occupancies and the key, which every move writes anew: 112 bytes before
// them and 112 after.  WIDE copies 32 bytes at a time (AVX), in a routine
// built for it; else 16 at a time, as every x86-64 processor can.  The
// pieces are aligned on the record, which is 256 bytes long, so no piece
// crosses a cache line.
using Bytes16 = long long __attribute__((vector_size(16), may_alias, aligned(8)));
using Bytes32 = long long __attribute__((vector_size(32), may_alias, aligned(8)));

template <typename Bytes>
inline void CopyBytes(const BoardState& s, BoardState& p, std::size_t offset) {
  *reinterpret_cast<Bytes*>(reinterpret_cast<char*>(&p) + offset) =
      *reinterpret_cast<const Bytes*>(reinterpret_cast<const char*>(&s) + offset);
}

template <bool WIDE>
[[gnu::always_inline]] inline void CopyUnchanged(const BoardState& s, BoardState& p) {
  constexpr std::size_t rewritten = offsetof(BoardState, occupied_rl90);
  constexpr std::size_t kept = offsetof(BoardState, pawn_hash_key);
  static_assert(kept - rewritten == 3 * sizeof(BitBoard) + sizeof(std::uint64_t) &&
                offsetof(BoardState, hash_key) == kept - sizeof(std::uint64_t));
  static_assert(rewritten == 112 && kept == 144 && sizeof(BoardState) == 256);
  if constexpr (WIDE) {
    for (std::size_t offset : {0, 32, 64}) CopyBytes<Bytes32>(s, p, offset);
    CopyBytes<Bytes16>(s, p, 96);
    CopyBytes<Bytes16>(s, p, 144);
    for (std::size_t offset : {160, 192, 224}) CopyBytes<Bytes32>(s, p, offset);
  } else {
    std::memcpy(&p, &s, rewritten);
    std::memcpy(&p.pawn_hash_key, &s.pawn_hash_key, sizeof(BoardState) - kept);
  }
}

// The move of a piece of kind K from `from` to `to` (the squares in `bits`);
// whatever stood on `to` is removed later by the capture step.  Returns what
// the move changes in the hash key, which the caller mixes in.
template <int W, int K>
inline std::uint64_t MovePiece(const BoardState& s, BoardState& p, int from, int to, BitBoard bits) {
  p.occupied_rl90 = (s.occupied_rl90 & clear_mask_rl90[from]) | set_mask_rl90[to];
  p.occupied_rl45 = (s.occupied_rl45 & clear_mask_rl45[from]) | set_mask_rl45[to];
  p.occupied_rr45 = (s.occupied_rr45 & clear_mask_rr45[from]) | set_mask_rr45[to];
  PieceSetOf<W>(p, K) = PieceSetOf<W>(s, K) ^ bits;
  (W ? p.w_occupied : p.b_occupied) = (W ? s.w_occupied : s.b_occupied) ^ bits;
  if (K == bishop || K == queen) p.bishops_queens = s.bishops_queens ^ bits;
  if (K == rook || K == queen) p.rooks_queens = s.rooks_queens ^ bits;
  p.board[from] = 0;
  p.board[to] = static_cast<std::int8_t>(W ? K : -K);
  return RandomOf<W>(K)[from] ^ RandomOf<W>(K)[to];
}

// A rook leaving its corner takes that side's castling right with it.
template <int W>
inline void RookLeavesCorner(BoardState& p, int from) {
  std::int8_t& castle = Castle<W>(p);
  constexpr int base = W ? 0 : 56;
  if (from == base + A1 && (castle & 2)) {
    castle &= 1;
    p.hash_key ^= CastleRandom<W>()[1];
  } else if (from == base + H1 && (castle & 1)) {
    castle &= 2;
    p.hash_key ^= CastleRandom<W>()[0];
  }
}

// Castling: the king moved two files, the rook jumps over it.
template <int W>
[[gnu::noinline]] void CastleRook(BoardState& p, int from, int to) {
  const int rook_from = to > from ? to + 1 : to - 2;
  const int rook_to = to > from ? to - 1 : to + 1;
  bit_move = set_mask[rook_from] | set_mask[rook_to];
  p.hash_key ^= MovePiece<W, rook>(p, p, rook_from, rook_to, bit_move);
  RookLeavesCorner<W>(p, rook_from);
}

// The king's move takes both castling rights; a move of two files castles.
template <int W>
inline void KingMoved(BoardState& p, int from, int to) {
  (W ? p.white_king : p.black_king) = static_cast<std::int8_t>(to);
  std::int8_t& castle = Castle<W>(p);
  if (castle) {
    if (castle & 2) p.hash_key ^= CastleRandom<W>()[1];
    if (castle & 1) p.hash_key ^= CastleRandom<W>()[0];
    castle = 0;
  }
  if (to - from == 2 || from - to == 2) [[unlikely]]
    CastleRook<W>(p, from, to);
}

// En passant: the enemy pawn beside the start square leaves the board.
template <int W>
[[gnu::noinline]] void TakeEnPassant(BoardState& p, int to) {
  const int square = W ? to - 8 : to + 8;
  p.occupied_rl90 &= clear_mask_rl90[square];
  p.occupied_rl45 &= clear_mask_rl45[square];
  p.occupied_rr45 &= clear_mask_rr45[square];
  PieceSetOf<!W>(p, pawn) &= clear_mask[square];
  (W ? p.b_occupied : p.w_occupied) &= clear_mask[square];
  p.hash_key ^= RandomOf<!W>(pawn)[square];
  p.pawn_hash_key ^= RandomOf<!W>(pawn)[square];
  p.board[square] = 0;
  p.material_evaluation += W ? piece_values[pawn] : -piece_values[pawn];
  (W ? p.black_pawns : p.white_pawns)--;
}

// The pawn on `to` becomes the new piece.
template <int W>
[[gnu::noinline]] void PromotePawn(BoardState& p, int to, int promotion) {
  (W ? p.white_pawns : p.black_pawns)--;
  PieceSetOf<W>(p, pawn) &= clear_mask[to];
  p.hash_key ^= RandomOf<W>(pawn)[to];
  p.pawn_hash_key ^= RandomOf<W>(pawn)[to];
  PieceSetOf<W>(p, promotion) |= set_mask[to];
  if ((promotion & 5) == 5) p.bishops_queens |= set_mask[to];
  if ((promotion & 6) == 6) p.rooks_queens |= set_mask[to];
  p.hash_key ^= RandomOf<W>(promotion)[to];
  p.board[to] = static_cast<std::int8_t>(W ? promotion : -promotion);
  const int gain = piece_values[promotion] - piece_values[pawn];
  p.material_evaluation += W ? gain : -gain;
  (W ? p.white_pieces : p.black_pieces) += piece_units[promotion];
}

// After the pawn itself moved: en passant, promotion, or the en-passant
// target a double step leaves when an enemy pawn stands beside it and could
// use it.  `s` still has the enemy pawns as they were.
template <int W>
inline void PawnMoved(const BoardState& s, BoardState& p, int from, int to, int captured, int promotion) {
  if (captured == pawn && !(PieceSetOf<!W>(s, pawn) & set_mask[to])) [[unlikely]]
    TakeEnPassant<W>(p, to);
  if (promotion) [[unlikely]] {
    PromotePawn<W>(p, to, promotion);
  } else if ((to - from == 16 || from - to == 16) && (PieceSetOf<!W>(s, pawn) & mask_enpassant_test[to])) {
    const int square = W ? to - 8 : to + 8;
    p.enpassant_target = set_mask[square];
    p.hash_key ^= enpassant_random[square];
  }
}

// Impossible in legal play: the previous move left its king en prise.  The
// report is kept out of the way of the moves that happen.
[[gnu::cold, gnu::noinline]] void ReportKingCaptured(int ply, Move move) {
  Print(1, "captured a king\n");
  Print(1, "piece=%d,from=%d,to=%d,captured=%d\n", Piece(move), From(move), To(move), Captured(move));
  Print(1, "ply=%d\n", ply);
  if (log_file) DisplayChessBoard(log_file, position[ply]);
}

// A rook taken on its corner takes the opponent's castling right there, as
// if it had left the corner.
template <int W>
[[gnu::noinline]] void RookTakenOnCorner(BoardState& p, int to) {
  RookLeavesCorner<!W>(p, to);
}

// The opponent's piece sets and random numbers by piece code, for the
// capture step, which looks them up rather than choosing among them: the
// captured kind is known only when the move is made.  Codes 0 and 4 name no
// piece and the king is never removed; they point at the king's.
template <int W>
constexpr BitBoard BoardState::*enemy_sets[8] = {
    W ? &BoardState::b_king : &BoardState::w_king,     W ? &BoardState::b_pawn : &BoardState::w_pawn,
    W ? &BoardState::b_knight : &BoardState::w_knight, W ? &BoardState::b_king : &BoardState::w_king,
    W ? &BoardState::b_king : &BoardState::w_king,     W ? &BoardState::b_bishop : &BoardState::w_bishop,
    W ? &BoardState::b_rook : &BoardState::w_rook,     W ? &BoardState::b_queen : &BoardState::w_queen};
template <int W>
constexpr const std::uint64_t* enemy_randoms[8] = {
    RandomOf<!W>(king), RandomOf<!W>(pawn),   RandomOf<!W>(knight), RandomOf<!W>(king),
    RandomOf<!W>(king), RandomOf<!W>(bishop), RandomOf<!W>(rook),   RandomOf<!W>(queen)};
static_assert(enemy_sets<1>[bishop] == &BoardState::b_bishop && enemy_sets<0>[queen] == &BoardState::w_queen);

// The capture step: the opponent's piece of kind `captured` leaves `to`,
// where the mover's piece of kind K (or the promotion piece) now stands.
// Every edit is made whatever was taken, so that no branch waits on the
// kind: the pawn counts and the pawn key change by nothing when a piece was
// taken, the piece count by nothing when a pawn was, and the slider unions
// are written anew on `to`, which they hold exactly when the piece now there
// is one of theirs.
template <int W, int K>
inline void RemoveCaptured(const BoardState& s, BoardState& p, int ply, Move move, int to, BitBoard bits,
                           int captured) {
  if (captured == king) [[unlikely]] {
    ReportKingCaptured(ply, move);
    return;
  }
  // The opponent's sets and counts are still as in `s`, and so are the
  // material, the pawn key and the slider unions unless the mover is a pawn,
  // which may have promoted.
  const BitBoard clear = clear_mask[to];
  p.*enemy_sets<W>[captured] = s.*enemy_sets<W>[captured] & clear;
  (W ? p.b_occupied : p.w_occupied) = (W ? s.b_occupied : s.w_occupied) & clear;
  const std::uint64_t random = enemy_randoms<W>[captured][to];
  p.hash_key ^= random;
  p.material_evaluation = (K == pawn ? p.material_evaluation : s.material_evaluation) +
                          (W ? piece_values[captured] : -piece_values[captured]);
  const bool pawn_taken = captured == pawn;
  const std::uint64_t pawn_random = pawn_taken ? random : 0;
  p.pawn_hash_key = (K == pawn ? p.pawn_hash_key : s.pawn_hash_key) ^ pawn_random;
  (W ? p.black_pawns : p.white_pawns) =
      static_cast<std::int8_t>((W ? s.black_pawns : s.white_pawns) - pawn_taken);
  (W ? p.black_pieces : p.white_pieces) =
      static_cast<std::int8_t>((W ? s.black_pieces : s.white_pieces) - piece_units[captured]);
  if constexpr (K == pawn || K == empty) {
    const int now = W ? p.board[to] : -p.board[to];
    p.bishops_queens = (p.bishops_queens & clear) | ((now & 5) == 5 ? ~clear : 0);
    p.rooks_queens = (p.rooks_queens & clear) | ((now & 6) == 6 ? ~clear : 0);
  } else {
    p.bishops_queens = (s.bishops_queens & clear) ^ ((K & 5) == 5 ? bits : 0);
    p.rooks_queens = (s.rooks_queens & clear) ^ ((K & 6) == 6 ? bits : 0);
  }
  if (captured == rook && Castle<!W>(p)) [[unlikely]]
    RookTakenOnCorner<W>(p, to);
}

// One move of a piece of kind K (`empty` for a move word without a piece,
// which moves nothing), all of it.
template <int W, int K, bool WIDE>
[[gnu::always_inline]] inline void MakeMoveBody(int ply, Move move) {
  // Step 1: the copy.
  BoardState* const target = position + ply + 1;
  const BoardState& s = target[-1];
  BoardState& p = *target;
  CopyUnchanged<WIDE>(s, p);
  if (K == empty) {
    p.occupied_rl90 = s.occupied_rl90;
    p.occupied_rl45 = s.occupied_rl45;
    p.occupied_rr45 = s.occupied_rr45;
  }
  // Step 2: the squares the move touches, and the mover.
  const int from = From(move), to = To(move);
  int captured = Captured(move);
  const BitBoard bits = set_mask[from] | set_mask[to];
  bit_move = bits;
  std::uint64_t key = s.hash_key;
  if (K != empty) key ^= MovePiece<W, K>(s, p, from, to, bits);
  // Step 3: an en-passant chance lasts one move only.
  if (s.enpassant_target) [[unlikely]] {
    key ^= enpassant_random[FirstOne(s.enpassant_target)];
    p.enpassant_target = 0;
  }
  p.hash_key = key;
  // Step 4: what the kind of piece adds.
  if (K == pawn) {
    p.pawn_hash_key = s.pawn_hash_key ^ RandomOf<W>(pawn)[from] ^ RandomOf<W>(pawn)[to];
    // En passant is finished here; the capture step has nothing to take.
    const bool en_passant = captured == pawn && !s.board[to];
    PawnMoved<W>(s, p, from, to, captured, Promote(move));
    if (en_passant) captured = 0;
  } else if (K == rook) {
    if (Castle<W>(p)) RookLeavesCorner<W>(p, from);
  } else if (K == king) {
    KingMoved<W>(p, from, to);
  }
  // Step 5: the captured piece.
  if (captured) RemoveCaptured<W, K>(s, p, ply, move, to, bits, captured);
  // Step 6: a pawn move or a capture starts the counter anew at 1; it is a
  // byte and stops at 127, far beyond the fifty-move limit every reader
  // compares it with.
  if (K == pawn || captured || Captured(move))
    p.rule_50_moves = 1;
  else if (s.rule_50_moves < 127)
    p.rule_50_moves = static_cast<std::int8_t>(s.rule_50_moves + 1);
}

// A pawn step or double step that neither captures nor promotes, the most
// common move of all.
template <int W, bool WIDE>
[[gnu::always_inline]] inline void MakePawnStepBody(int ply, Move move) {
  BoardState* const target = position + ply + 1;
  const BoardState& s = target[-1];
  BoardState& p = *target;
  CopyUnchanged<WIDE>(s, p);
  const int from = From(move), to = To(move);
  const BitBoard bits = set_mask[from] | set_mask[to];
  bit_move = bits;
  const std::uint64_t random = MovePiece<W, pawn>(s, p, from, to, bits);
  std::uint64_t key = s.hash_key ^ random;
  p.pawn_hash_key = s.pawn_hash_key ^ random;
  if (s.enpassant_target) [[unlikely]] {
    key ^= enpassant_random[FirstOne(s.enpassant_target)];
    p.enpassant_target = 0;
  }
  if ((to - from == 16 || from - to == 16) && (PieceSetOf<!W>(s, pawn) & mask_enpassant_test[to])) {
    const int square = W ? to - 8 : to + 8;
    p.enpassant_target = set_mask[square];
    key ^= enpassant_random[square];
  }
  p.hash_key = key;
  p.rule_50_moves = 1;
}

// The routines themselves, each built twice: for every x86-64 processor,
// and for those with AVX, which copy the record in half the moves.
template <int W, int K>
[[gnu::noinline]] void MakeMoveOfNarrow(int ply, Move move) {
  MakeMoveBody<W, K, false>(ply, move);
}
template <int W, int K>
[[gnu::noinline, PELLIK_TARGET("avx")]] void MakeMoveOfWide(int ply, Move move) {
  MakeMoveBody<W, K, true>(ply, move);
}
template <int W>
[[gnu::noinline]] void MakePawnStepNarrow(int ply, Move move) {
  MakePawnStepBody<W, false>(ply, move);
}
template <int W>
[[gnu::noinline, PELLIK_TARGET("avx")]] void MakePawnStepWide(int ply, Move move) {
  MakePawnStepBody<W, true>(ply, move);
}

template <int W, int K>
inline void MakeMoveOf(int ply, Move move) {
  if (wide_record_copy)
    MakeMoveOfWide<W, K>(ply, move);
  else
    MakeMoveOfNarrow<W, K>(ply, move);
}
template <int W>
inline void MakePawnStep(int ply, Move move) {
  if (wide_record_copy)
    MakePawnStepWide<W>(ply, move);
  else
    MakePawnStepNarrow<W>(ply, move);
}

// The routine for a move of kind K: a pawn move that neither captures nor
// promotes takes the pawn step's.
template <int W, int K>
inline void MakeKind(int ply, Move move) {
  if (K == pawn && !(move & MakeMoveWord(0, 0, 0, 7, 7)))
    MakePawnStep<W>(ply, move);
  else
    MakeMoveOf<W, K>(ply, move);
}

template <int W>
inline void MakeMoveSide(int ply, Move move) {
  switch (Piece(move)) {
    case pawn: MakeKind<W, pawn>(ply, move); break;
    case knight: MakeKind<W, knight>(ply, move); break;
    case bishop: MakeKind<W, bishop>(ply, move); break;
    case rook: MakeKind<W, rook>(ply, move); break;
    case queen: MakeKind<W, queen>(ply, move); break;
    case king: MakeKind<W, king>(ply, move); break;
    default: MakeKind<W, empty>(ply, move); break;
  }
}

// The code of `kind` for `side` on board[].
constexpr int CodeOf(int kind, int side) { return side ? kind : -kind; }

// Whether `move` fits position[ply] for `side`: one of its pieces stands on
// the from-square, what it captures stands on the to-square (or, en passant,
// beside it), and only a pawn reaching the last rank promotes.
[[maybe_unused]] bool MoveFits(int ply, Move move, int side) {
  if (ply < 0 || ply > MAX_PLY || (side != 0 && side != 1)) return false;
  const BoardState& p = position[ply];
  const int from = From(move), to = To(move), piece = Piece(move), captured = Captured(move);
  if (!piece || from == to || p.board[from] != CodeOf(piece, side)) return false;
  if (Promote(move) && (piece != pawn || Rank(to) != (side ? 7 : 0))) return false;
  if (piece == pawn && captured == pawn && !p.board[to])
    return p.enpassant_target == set_mask[to] && p.board[side ? to - 8 : to + 8] == CodeOf(pawn, !side);
  return p.board[to] == (captured ? CodeOf(captured, !side) : 0);
}

// Cheap checks of the record the move made: the mover (or what it promoted
// to) stands on the to-square and nothing on the from-square, the king
// squares changed only with a king move, and, unless a set-up position let
// the move take a king (which leaves the record as it was), the occupied
// sets agree with the board on both squares.
[[maybe_unused]] bool MadeSoundly(int ply, Move move, int side) {
  const BoardState& before = position[ply];
  const BoardState& p = position[ply + 1];
  const int from = From(move), to = To(move);
  const int landed = Promote(move) ? Promote(move) : Piece(move);
  if (p.board[to] != CodeOf(landed, side) || p.board[from]) return false;
  const int own_king = Piece(move) == king ? to : (side ? before.white_king : before.black_king);
  if ((side ? p.white_king : p.black_king) != own_king) return false;
  if ((side ? p.black_king : p.white_king) != (side ? before.black_king : before.white_king)) return false;
  if (Captured(move) == king) return true;
  const BitBoard own = side ? p.w_occupied : p.b_occupied;
  const BitBoard other = side ? p.b_occupied : p.w_occupied;
  return (own & set_mask[to]) && !(other & set_mask[to]) && !((own | other) & set_mask[from]);
}

}  // namespace

template <int W, int K>
void MakeMoveOfKind(int ply, Move move) {
  assert(Piece(move) == K && MoveFits(ply, move, W));
  MakeKind<W, K>(ply, move);
  assert(MadeSoundly(ply, move, W));
}

template void MakeMoveOfKind<0, pawn>(int, Move);
template void MakeMoveOfKind<0, knight>(int, Move);
template void MakeMoveOfKind<0, bishop>(int, Move);
template void MakeMoveOfKind<0, rook>(int, Move);
template void MakeMoveOfKind<0, queen>(int, Move);
template void MakeMoveOfKind<0, king>(int, Move);
template void MakeMoveOfKind<1, pawn>(int, Move);
template void MakeMoveOfKind<1, knight>(int, Move);
template void MakeMoveOfKind<1, bishop>(int, Move);
template void MakeMoveOfKind<1, rook>(int, Move);
template void MakeMoveOfKind<1, queen>(int, Move);
template void MakeMoveOfKind<1, king>(int, Move);

namespace {

// Every move of a run of kind K, one after another into position[ply + 1],
// in one routine: the loop keeps its registers from one move to the next
// instead of calling a routine for each.  Built twice, as the routines of
// one move are.
template <int W, int K, bool WIDE>
[[gnu::always_inline]] inline Move* MakeRunBody(int ply, Move* m, Move* const end) {
  do {
    const Move move = *m;
    assert(MoveFits(ply, move, W));
    if (K == pawn && !(move & MakeMoveWord(0, 0, 0, 7, 7)))
      MakePawnStepBody<W, WIDE>(ply, move);
    else
      MakeMoveBody<W, K, WIDE>(ply, move);
    assert(MadeSoundly(ply, move, W));
  } while (++m < end && Piece(*m) == K);
  return m;
}
template <int W, int K>
[[gnu::noinline]] Move* MakeRunNarrow(int ply, Move* m, Move* const end) {
  return MakeRunBody<W, K, false>(ply, m, end);
}
template <int W, int K>
[[gnu::noinline, PELLIK_TARGET("avx")]] Move* MakeRunWide(int ply, Move* m, Move* const end) {
  return MakeRunBody<W, K, true>(ply, m, end);
}

}  // namespace

template <int W, int K>
Move* MakeMovesOfKind(int ply, Move* m, Move* end) {
  assert(m < end && Piece(*m) == K);
  return wide_record_copy ? MakeRunWide<W, K>(ply, m, end) : MakeRunNarrow<W, K>(ply, m, end);
}

template Move* MakeMovesOfKind<0, pawn>(int, Move*, Move*);
template Move* MakeMovesOfKind<0, knight>(int, Move*, Move*);
template Move* MakeMovesOfKind<0, bishop>(int, Move*, Move*);
template Move* MakeMovesOfKind<0, rook>(int, Move*, Move*);
template Move* MakeMovesOfKind<0, queen>(int, Move*, Move*);
template Move* MakeMovesOfKind<0, king>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, pawn>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, knight>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, bishop>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, rook>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, queen>(int, Move*, Move*);
template Move* MakeMovesOfKind<1, king>(int, Move*, Move*);

void MakeMoveAsGiven(int ply, Move move, int side) {
  if (side)
    MakeMoveSide<1>(ply, move);
  else
    MakeMoveSide<0>(ply, move);
}

void MakeMove(int ply, Move move, int side) {
  assert(MoveFits(ply, move, side));
  MakeMoveAsGiven(ply, move, side);
  assert(MadeSoundly(ply, move, side));
}

void MakeMovePawn(int ply, int from, int to, int captured, int promotion, int side) {
  BoardState& p = position[ply + 1];
  if (side) {
    p.hash_key ^= MovePiece<1, pawn>(p, p, from, to, bit_move);
    p.pawn_hash_key ^= w_pawn_random[from] ^ w_pawn_random[to];
    PawnMoved<1>(p, p, from, to, captured, promotion);
  } else {
    p.hash_key ^= MovePiece<0, pawn>(p, p, from, to, bit_move);
    p.pawn_hash_key ^= b_pawn_random[from] ^ b_pawn_random[to];
    PawnMoved<0>(p, p, from, to, captured, promotion);
  }
}

void MakeMoveKing(int ply, int from, int to, int side) {
  BoardState& p = position[ply + 1];
  if (side) {
    p.hash_key ^= MovePiece<1, king>(p, p, from, to, bit_move);
    KingMoved<1>(p, from, to);
  } else {
    p.hash_key ^= MovePiece<0, king>(p, p, from, to, bit_move);
    KingMoved<0>(p, from, to);
  }
}

void MakeMoveRook(int ply, int from, int to, int side) {
  BoardState& p = position[ply + 1];
  if (side) {
    p.hash_key ^= MovePiece<1, rook>(p, p, from, to, bit_move);
    if (p.w_castle) RookLeavesCorner<1>(p, from);
  } else {
    p.hash_key ^= MovePiece<0, rook>(p, p, from, to, bit_move);
    if (p.b_castle) RookLeavesCorner<0>(p, from);
  }
}

void MakeMoveRoot(Move move, int side) {
  // Step 1: make the move on the game position.
  MakeMove(0, move, side);
  // Step 2: an irreversible move starts the game's repetition history anew;
  // White-to-move positions keep the even indices.
  if (Piece(move) == pawn || Captured(move) || position[1].w_castle != position[0].w_castle ||
      position[1].b_castle != position[0].b_castle) {
    if (side) {
      repetition_head = 0;
    } else {
      repetition_head = 1;
      repetition_list[1] = 0;
    }
    position[1].rule_50_moves = 0;
  }
  // Step 3: the result becomes the game position.
  position[0] = position[1];
  // Step 4: the new key joins the game history.  The search appends up to
  // MAX_PLY keys of its path beyond the head; a game that runs on past the
  // fifty-move limit without a capture or pawn move drops its oldest pair of
  // keys (never compared any more: the fifty-move rule is decided first) so
  // that the list cannot overflow.
  constexpr int max_head = REPETITION_LIST_SIZE - MAX_PLY - 1;
  if (repetition_head >= max_head) {
    std::memmove(repetition_list, repetition_list + 2, sizeof(repetition_list[0]) * (repetition_head - 1));
    repetition_head -= 2;
  }
  repetition_head++;
  repetition_list[repetition_head] = position[0].hash_key;
}
