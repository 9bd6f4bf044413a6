// The bench: a fixed set of positions searched to a fixed depth with fresh
// tables and no book.  Its node count is a signature of the search and the
// evaluation: a change of it must be a deliberate one.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace {
struct BenchPosition {
  const char* board;  // as setboard reads it
  int move_number;
};

constexpr int BENCH_DEPTH = 6;

// The game state and the settings the bench overrides, kept and put back.
constexpr int* bench_kept[] = {&wtm,
                               &move_number,
                               &repetition_head,
                               &last_mate_score,
                               &last_move_in_book,
                               &search_depth,
                               &verbosity_level,
                               &thinking,
                               &default_draw_score,
                               &tc_increment,
                               &tc_time_remaining,
                               &tc_time_remaining_opponent,
                               &opening,
                               &middle_game,
                               &end_game,
                               &last_search_value};
constexpr int BENCH_KEPT = static_cast<int>(std::size(bench_kept));

constexpr BenchPosition bench_positions[] = {
    // Openings.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 1},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq", 3},
    {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq", 5},
    {"rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq", 4},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ", 8},
    // Middle games.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq", 15},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w", 25},
    {"r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/2N2N1P/PPB2PP1/R1BQR1K1 b", 16},
    {"r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b", 12},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w", 11},
    {"r2qk2r/pb4pp/1n2Pb2/2B2Q2/p1p5/2P5/2B2PPP/RN2R1K1 w kq", 18},
    // Endings.
    {"8/5pk1/6p1/7p/7P/6P1/r4PK1/1R6 w", 40},
    {"8/8/8/4k3/8/8/4P3/4K3 w", 50},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w", 60},
    {"8/6k1/5pp1/8/8/1Q4P1/5PKP/3q4 w", 45},
    {"8/p4k2/1p2bp2/2p5/2P1N3/1P3P2/P4K2/8 w", 35},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w", 40},
    {"8/8/8/3k4/8/8/8/4KQ2 w", 60},
    // Mates.
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w", 30},
    {"k7/8/2K5/8/8/8/8/7R w", 50},
    {"8/6k1/8/8/8/8/1R6/R5K1 w", 50},
};
}  // namespace

std::int64_t Bench() {
  // Step 1: keep the game and the settings that the bench overrides.
  static BoardState saved_game;
  saved_game = position[0];
  static std::uint64_t saved_repetitions[REPETITION_LIST_SIZE];
  std::memcpy(saved_repetitions, repetition_list, sizeof repetition_list);
  static int saved_history_w[4096], saved_history_b[4096];
  std::memcpy(saved_history_w, history_w, sizeof history_w);
  std::memcpy(saved_history_b, history_b, sizeof history_b);
  // The line of the last search too: a finished ponder search is played
  // from it when the opponent then plays the predicted move.
  Variation saved_pv = pv[0], saved_result = pv[1];
  int saved[BENCH_KEPT];
  for (int i = 0; i < BENCH_KEPT; i++) saved[i] = *bench_kept[i];
  const Move saved_search_move = search_move;
  const int saved_use_book = use_book;

  // Step 2: the same conditions for every run.
  search_depth = BENCH_DEPTH;
  verbosity_level = 0;
  thinking = 1;
  use_book = 0;
  search_move = 0;
  poll_input = 0;
  default_draw_score = 0;
  tc_increment = 0;
  tc_time_remaining = 1800;
  tc_time_remaining_opponent = 1800;
  largest_positional_score = 1000;

  // Step 3: the searches.
  std::int64_t nodes = 0;
  // Timed to the microsecond: a bench takes well under a second, and
  // tenths of a second would make its rate a guess.
  long long start = GetTimeMicroseconds(1);
  for (const BenchPosition& entry : bench_positions) {
    if (SetBoardFromText(entry.board)) ForgetSearchMemory();
    move_number = entry.move_number;
    InitializeHashTables();
    pv[0].path_length = pv[0].path_depth = 0;
    position[1] = position[0];
    Iterate(wtm, 1);
    nodes += nodes_searched;
  }
  long long elapsed = GetTimeMicroseconds(1) - start;

  // Step 4: the game and the settings as they were.
  position[0] = saved_game;
  std::memcpy(repetition_list, saved_repetitions, sizeof repetition_list);
  std::memcpy(history_w, saved_history_w, sizeof history_w);
  std::memcpy(history_b, saved_history_b, sizeof history_b);
  std::memset(killer_move, 0, sizeof killer_move);
  std::memset(killer_move_count, 0, sizeof killer_move_count);
  pv[0] = saved_pv;
  pv[1] = saved_result;
  for (int i = 0; i < BENCH_KEPT; i++) *bench_kept[i] = saved[i];
  search_move = saved_search_move;
  use_book = saved_use_book;
  poll_input = 1;
  InitializeHashTables();

  // Step 5: the report.
  long long microseconds = elapsed > 0 ? elapsed : 1;
  long long nps = nodes * 1000000 / microseconds;
  long long ms = (elapsed + 500) / 1000;
  Print(0, "bench: %lld nodes  time %lld.%03llds  nps %lld\n", static_cast<long long>(nodes), ms / 1000,
        ms % 1000, nps);
  return nodes;
}
