// The move-generator diagnostics: "perf" times the generator (and the
// generator with MakeMove) on the game position, "perft" counts the legal
// move tree below it, "divide" the positions at its last ply, move by move.
// They use position[1] and up as scratch, as a search would, and leave the
// game itself alone.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "common/game.h"
#include "driver/diagnostics.h"
#include "driver/pgn.h"
#include "driver/protocol.h"
#include "moves/moves.h"
#include "search/search.h"

std::int64_t total_moves = 0;

namespace {

constexpr int PERF_REPETITIONS = 100000;

// Microseconds of processor time between two clock() readings.
long Microseconds(std::clock_t start, std::clock_t end) {
  return static_cast<long>(static_cast<double>(end - start) * 1000000.0 / CLOCKS_PER_SEC);
}

// Moves per second, or 0 when the clock saw no time pass at all (too coarse
// a clock for this machine); never more than an int holds.
int PerSecond(long total, long microseconds) {
  if (microseconds <= 0) return 0;
  const double rate = static_cast<double>(total) * 1000000.0 / static_cast<double>(microseconds);
  return rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
}

// The pieces of `side` that stand alone between the square `king` and an
// enemy slider that moves along that line: moving one of them may uncover
// the king.
BitBoard Shields(const BoardState& p, int side, int king) {
  const BitBoard own = side ? p.w_occupied : p.b_occupied;
  const BitBoard enemy = side ? p.b_occupied : p.w_occupied;
  BitBoard sliders =
      ((rook_attacks[king] & p.rooks_queens) | (bishop_attacks[king] & p.bishops_queens)) & enemy;
  BitBoard shields = 0;
  while (sliders) {
    const int s = FirstOne(sliders);
    sliders ^= set_mask[s];
    const BitBoard between = obstructed[king][s] & (own | enemy);
    if (between && !(between & (between - 1))) shields |= between & own;
  }
  return shields;
}

// The pseudo-legal moves of `side` in position[ply], all promotions
// included, from first[ply] to last[ply].
void GeneratePerftMoves(int ply, int side) {
  first[ply] = last[ply - 1];
  const BoardState& p = position[ply];
  last[ply] = GenerateMoves(ply, 99, side, ~(side ? p.w_occupied : p.b_occupied), 1, first[ply]);
}

// Which pseudo-legal moves of a position need their king tested.  A move
// can leave its own king attacked only when the king was attacked already,
// when the king itself moves, when the piece shielded the king, or when a
// pawn takes en passant (which empties a second square); the others are
// legal.  Testing more moves than that changes no count, only the time.
struct KingExposure {
  // The squares whose pieces need the test: all of them when the king is
  // attacked already, else the king's, the shields' and those of the pawns
  // that could take en passant.
  BitBoard tested;
  KingExposure(int ply, int side) {
    const BoardState& p = position[ply];
    const int king_square = side ? p.white_king : p.black_king;
    if (Attacked(king_square, ply, !side)) {
      tested = ~BitBoard{0};
      return;
    }
    tested = Shields(p, side, king_square) | (side ? p.w_king : p.b_king);
    if (p.enpassant_target) {
      const int square = FirstOne(p.enpassant_target);
      tested |= (side ? p.w_pawn & b_pawn_attacks[square] : p.b_pawn & w_pawn_attacks[square]);
    }
  }
  bool MayExpose(Move move) const { return tested & set_mask[From(move)]; }
};

// After MakeMove(ply, move, side): whether the move left its king attacked.
bool KingLeftAttacked(int ply, int side) {
  const BoardState& after = position[ply + 1];
  return Attacked(side ? after.white_king : after.black_king, ply + 1, !side);
}

// The positions `depth` plies below position[ply].
std::int64_t PerftLeaves(int ply, int depth, int side) {
  GeneratePerftMoves(ply, side);
  const KingExposure exposure(ply, side);
  std::int64_t leaves = 0;
  for (const Move* m = first[ply]; m < last[ply]; m++) {
    const Move move = *m;
    if (depth == 1 && !exposure.MayExpose(move)) {
      leaves++;
      continue;
    }
    MakeMove(ply, move, side);
    if (exposure.MayExpose(move) && KingLeftAttacked(ply, side)) continue;
    leaves += depth == 1 ? 1 : PerftLeaves(ply + 1, depth - 1, !side);
  }
  return leaves;
}

// A kind of piece as a type, for the loops written for each kind.
template <int K>
using Kind = std::integral_constant<int, K>;

// The pieces of `side` of kind K in `p` (every square for a move word
// without a piece).
template <int side, int K>
BitBoard PiecesOf(const BoardState& p) {
  if (K == empty) return ~BitBoard{0};
  return PieceSetOf<side>(p, K);
}

// The moves of position[ply] (from first[ply] to last[ply]), each made;
// the legal ones counted, and below the last ply, printed when traced and
// followed down.  The generator emits the moves of each kind of piece
// together (castling, knights, bishops, rooks, queens, king, pawns), so the
// list is walked in runs of one kind, each move of a run made by its kind's
// own routine: the kind is looked at once a run, not once a move.
template <bool LAST_PLY, int side>
std::int64_t PerftMoves(int ply, int depth) {
  const KingExposure exposure(ply, side);
  const bool traced = !LAST_PLY && ply <= trace_level;
  std::int64_t legal = 0;
  Move* const end = last[ply];
  // The moves of kind K from `m` on; returns the first move of another kind
  // (or `end`).  A move word without a piece (never generated) goes through
  // MakeMove alone.  When no piece of the kind needs the king test, which is
  // the rule, the run's moves are all legal, and at the last ply they are
  // made by the one routine for the whole run.
  const auto run = [&]<int K>(Kind<K>, Move* m) {
    const bool tested = exposure.tested & PiecesOf<side, K>(position[ply]);
    if constexpr (LAST_PLY && K != empty) {
      if (!tested) {
        Move* const next = MakeMovesOfKind<side, K>(ply, m, end);
        legal += next - m;
        return next;
      }
    }
    do {
      const Move move = *m;
      if constexpr (K == empty)
        MakeMove(ply, move, side);
      else
        MakeMoveOfKind<side, K>(ply, move);
      if (tested && exposure.MayExpose(move) && KingLeftAttacked(ply, side)) continue;
      legal++;
      if (LAST_PLY) continue;
      if (traced) printf("%*s%s\n", 2 * (ply - 1), "", OutputMove(m, ply, side));
      if (depth != 1) OptionPerft(ply + 1, depth - 1, !side);
    } while (++m < end && K != empty && Piece(*m) == K);
    return m;
  };
  for (Move* m = first[ply]; m < end;) {
    switch (Piece(*m)) {
      case pawn: m = run(Kind<pawn>{}, m); break;
      case knight: m = run(Kind<knight>{}, m); break;
      case bishop: m = run(Kind<bishop>{}, m); break;
      case rook: m = run(Kind<rook>{}, m); break;
      case queen: m = run(Kind<queen>{}, m); break;
      case king: m = run(Kind<king>{}, m); break;
      default: m = run(Kind<empty>{}, m); break;
    }
  }
  return legal;
}

}  // namespace

void OptionPerft(int ply, int depth, int side) {
  // Step 1: every pseudo-legal move, all promotions included.
  GeneratePerftMoves(ply, side);
  // Step 2: the legal ones, each counted and followed down; the last ply
  // untraced needs neither.
  std::int64_t legal;
  if (depth == 1 && ply > trace_level)
    legal = side ? PerftMoves<true, 1>(ply, depth) : PerftMoves<true, 0>(ply, depth);
  else
    legal = side ? PerftMoves<false, 1>(ply, depth) : PerftMoves<false, 0>(ply, depth);
  total_moves += legal;
}

// 1 when the counts take `depth`; else says so, and 0.
static int DepthInRange(const char* command, int depth) {
  if (depth >= 1 && depth <= MAX_PERFT_DEPTH) return 1;
  printf("%s depth must be from 1 to %d.\n", command, MAX_PERFT_DEPTH);
  return 0;
}

std::int64_t PerftCommand(int depth) {
  if (!DepthInRange("perft", depth)) return -1;
  position[1] = position[0];
  last[0] = move_list;
  total_moves = 0;
  OptionPerft(1, depth, wtm);
  printf("total moves=%lld\n", static_cast<long long>(total_moves));
  return total_moves;
}

std::int64_t DivideCommand(int depth) {
  if (!DepthInRange("divide", depth)) return -1;
  position[1] = position[0];
  last[0] = move_list;
  // The legal moves of the game position, in the order of their
  // coordinates, so that the list reads like another program's.
  GeneratePerftMoves(1, wtm);
  const KingExposure exposure(1, wtm);
  struct Root {
    char coordinates[8];
    Move move;
  };
  Root roots[MOVE_LIST_RESERVE];
  int count = 0;
  for (const Move* m = first[1]; m < last[1] && count < MOVE_LIST_RESERVE; m++) {
    MakeMove(1, *m, wtm);
    if (exposure.MayExpose(*m) && KingLeftAttacked(1, wtm)) continue;
    std::snprintf(roots[count].coordinates, sizeof roots[count].coordinates, "%s", ProtocolMoveText(*m));
    roots[count++].move = *m;
  }
  std::sort(roots, roots + count,
            [](const Root& a, const Root& b) { return std::strcmp(a.coordinates, b.coordinates) < 0; });
  std::int64_t total = 0;
  for (int i = 0; i < count; i++) {
    char san[16];
    std::snprintf(san, sizeof san, "%s", StandardMoveText(roots[i].move, 1, wtm));
    MakeMove(1, roots[i].move, wtm);
    const std::int64_t leaves = depth == 1 ? 1 : PerftLeaves(2, depth - 1, !wtm);
    printf("%-6s %-8s %lld\n", roots[i].coordinates, san, static_cast<long long>(leaves));
    total += leaves;
  }
  printf("%d moves, total leaves=%lld\n", count, static_cast<long long>(total));
  return total;
}

void PerfCommand() {
  // Step 1: all moves of the side to move.
  first[1] = move_list;
  const BitBoard target = ~(wtm ? position[0].w_occupied : position[0].b_occupied);
  // Step 2: generation alone.
  std::clock_t start = std::clock();
  for (int i = 0; i < PERF_REPETITIONS; i++) last[1] = GenerateMoves(0, 1, wtm, target, 1, first[1]);
  std::clock_t end = std::clock();
  // Step 3: report the generation speed.
  const long total = static_cast<long>(last[1] - first[1]) * PERF_REPETITIONS;
  long elapsed = Microseconds(start, end);
  printf("generated %ld moves, time=%ld microseconds\n", total, elapsed);
  printf("generated %d moves per second\n", PerSecond(total, elapsed));
  // Step 4: generation and making every move (into position[1]).
  start = std::clock();
  for (int i = 0; i < PERF_REPETITIONS; i++) {
    last[1] = GenerateMoves(0, 1, wtm, target, 1, first[1]);
    for (const Move* m = first[1]; m < last[1]; m++) MakeMove(0, *m, wtm);
  }
  end = std::clock();
  elapsed = Microseconds(start, end);
  // Step 5: report the speed of generating and making.
  printf("generated/made %ld moves, time=%ld microseconds\n", total, elapsed);
  printf("generated/made %d moves per second\n", PerSecond(total, elapsed));
}
