// The search: iterative deepening, alpha-beta, quiescence, move ordering,
// transposition tables, draw rules, time control, pondering and resignation.
#ifndef PELLIK_SEARCH_SEARCH_H
#define PELLIK_SEARCH_SEARCH_H

#include <cstddef>
#include <cstdint>

#include "board/board.h"

// ---------------------------------------------------------------------------
// Limits.
inline constexpr int ROOT_LIST_SIZE = 300;
inline constexpr int MAX_ITERATION_DEPTH = 60;
// The longest principal variation kept: a line stops one ply short of the
// last per-ply record so that making its moves never leaves position[].
inline constexpr int MAX_PV_LENGTH = MAX_PLY - 2;
// Free move-list slots a node needs before it generates anything; a node
// with less room left is scored as a leaf.  No position has more
// pseudo-legal moves than this.
inline constexpr int MOVE_LIST_RESERVE = 1100;

// Scores.
inline constexpr int MATE = 65536;
inline constexpr int MATE_BOUND = 65436;  // beyond this a value is a mate score

// ---------------------------------------------------------------------------
// Codes.

// The phases of the move pickers.  A picker returns, with each move it hands
// out, the phase that produced it (0 when the node has no more moves); the
// search keeps it in current_phase[ply] and shows it in its trace.
enum PickerPhase : int {
  phase_done = 0,            // no more moves
  phase_null_move = 1,       // not a picker phase: the node is trying the null move
  phase_hash_move = 2,       // NextMove, NextEvasion: the transposition-table move
  phase_hash_capture = 3,    // NextCapture: the table move, if it captures or promotes
  phase_captures = 4,        // sorted captures (all evasions in NextEvasion) that keep the material
  phase_killers = 5,         // NextMove: the two killer moves
  phase_history = 6,         // NextMove, NextEvasion: the best remaining move by history
  phase_check_decision = 7,  // NextCapture: whether checks may follow; a checking table move
  phase_checks = 8,          // NextCapture: checking moves that keep the material
  phase_remaining = 9,       // NextMove, NextEvasion: every move left, in list order
  phase_root = 10            // NextMove at ply 1: the root moves
};

// The phases each picker runs through (and returns with its moves), in
// increasing order.
constexpr bool NextMovePhase(int phase) {
  return phase == phase_hash_move || phase == phase_captures || phase == phase_killers ||
         phase == phase_history || phase == phase_remaining || phase == phase_root;
}
constexpr bool NextCapturePhase(int phase) {
  return phase == phase_hash_capture || phase == phase_captures || phase == phase_check_decision ||
         phase == phase_checks;
}
constexpr bool NextEvasionPhase(int phase) {
  return phase == phase_hash_move || phase == phase_captures || phase == phase_history ||
         phase == phase_remaining;
}
static_assert(NextMovePhase(phase_killers) && !NextMovePhase(phase_checks) && !NextMovePhase(phase_done));
static_assert(NextCapturePhase(phase_checks) && !NextCapturePhase(phase_hash_move));
static_assert(NextEvasionPhase(phase_history) && !NextEvasionPhase(phase_killers) &&
              !NextEvasionPhase(phase_root));

// What a picker has generated so far at its ply.
enum Generated : int {
  generated_nothing = 0,
  generated_captures = 1,
  generated_all = 2  // the quiet moves (or the evasions) as well
};

// The node type of the full-width search.  Only whether a node is on the
// principal variation changes what the search does; the other two alternate
// down a line.  A node passes its own type to the child of its first move
// and node_all to the children of the others; the child maps what it gets:
// node_pv stays, node_cut becomes node_all, anything else node_cut.
enum NodeType : int {
  node_pv = 1,   // the root, and the first move of every principal-variation node
  node_cut = 2,  // a node expected to refute its parent's move
  node_all = 3   // a node expected to search all its moves
};

// Why the search went deeper: the bits of extended_reason[ply] (and of the
// line's copy, pv_extensions).  extended_check holds for the whole node; the
// two move bits are cleared before each move.
enum ExtensionReason : int {
  extended_check = 1,      // the side to move is in check
  extended_recapture = 2,  // the move takes back and restores the balance
  extended_pawn_push = 4,  // the move pushes a pawn to its seventh rank
  line_from_table = 16     // pv_extensions only: a move the table added to the line
};

// The type of a transposition-table entry (bits 61-62 of word1); Lookup
// answers with the type that decides the node, or trans_no_value.
enum TransEntryType : int {
  trans_no_value = 0,     // a move only, or no entry
  trans_exact = 1,        // the exact value
  trans_upper_bound = 2,  // the true value is at most the stored one
  trans_lower_bound = 3   // the true value is at least the stored one
};

// ---------------------------------------------------------------------------
// Records.
struct Variation {
  int path_hashed;     // 1: the line ends in a transposition-table hit
  int path_length;     // ply of the last move; the line is path[1..path_length]
  int path_depth;      // iteration depth at which the line was found
  Move path[MAX_PLY];  // path[1] is the root move
};

struct NextStatus {
  BitBoard target;  // captures: the opponent's pieces; evasions: interposition squares
  PickerPhase phase;
  Generated generated;
  int remaining;
  Move* next;
};

// One transposition-table entry: two packed words (not square sets).
//   word1: 0-20 move, 21-40 static evaluation + 131072, 41-60 value + 131072,
//          61-62 type (TransEntryType), 63 always 0
//   word2: 0-47 key bits 16-63, 48-55 depth, 56-63 generation
struct TransEntry {
  std::uint64_t word1;
  std::uint64_t word2;
};

// ---------------------------------------------------------------------------
// Move ordering.
extern int history_w[4096], history_b[4096];
// Counts of the changes made to history_b and history_w (index 0 and 1) by
// the search: a picker that sees the count of its table unchanged knows
// that no value of it changed since it last looked.
extern unsigned history_updates[2];
extern NextStatus next_status[MAX_PLY];
extern int sort_value[MOVE_LIST_SIZE];
extern Move hash_move[MAX_PLY];
extern int current_phase[MAX_PLY];

// Principal variations.
extern Variation pv[MAX_PLY];
extern int pv_extensions[MAX_PLY][MAX_PLY];

// Root.
extern int root_sort_value[ROOT_LIST_SIZE];
extern int searched_this_root_move[ROOT_LIST_SIZE];
extern int root_alpha, root_beta, root_value;
extern int iteration_depth;
extern int last_mate_score;
extern int search_failed_high, search_failed_low;
extern int easy_move;
extern int booking;
extern int use_book;  // 0 keeps Iterate away from the book (the bench)

// Search control.
extern int start_time, end_time;
extern int time_limit, absolute_time_limit;
// The start and the budget of the search to the millisecond, which TimeCheck
// keeps to; start_time, time_limit and absolute_time_limit are the same in
// tenths.  Each counts only while it agrees with its tenths (as ClockMs).
extern long long start_time_ms, time_limit_ms, absolute_time_limit_ms;
extern int nodes_between_time_checks, next_time_check;
// A limit on the nodes of one search, 0 for none: TimeCheck stops the search
// once it is reached, whatever the clock says.
extern long long node_limit;
// 1: a root with one legal move is searched like any other, so that its
// value is the position's own (the front ends report it); a search on the
// clock then ends soon (TimeSet).  0: the move is returned at once with the
// previous search's value.
extern int search_forced_moves;
// Root moves the next searches leave out: the first moves of the lines
// already found, when a front end asks for several lines.  None by default.
extern int root_excluded_count;
extern Move root_excluded[ROOT_LIST_SIZE];
// Called, when set, at every clock check of a search (every
// nodes_between_time_checks nodes), to report progress.  It must change
// nothing the search reads.
extern void (*search_progress)();
// Called, when set, for a "." read during a search, in place of the
// console's account of the search (a front end has its own form of it).
extern void (*progress_request)();
extern int time_abort;
extern int burp;
extern int tc_operator_time, tc_safety_margin;

// Pondering and input during a search.
extern int puzzling;
// 0: the search for a move to ponder gives way to any input and leaves it
// unread (the console, where the next word is the opponent's move, which
// the ponder search then takes).  1: the input is read as during any other
// search; a front end answers what needs no stop at once and stops the
// search itself for the rest, and then no ponder search follows.
extern int puzzle_reads_input;
// Set by the input poller when a line it read stopped the analysis search;
// the line is in input.
extern int analyze_move_read;
// 0 while the bench runs: input typed meanwhile waits for the main loop.
extern int poll_input;
// Nonzero while a command that runs to completion searches (a test suite,
// an annotation, an EPD analysis): the lines typed meanwhile wait for it and
// run after it, in order; only "?" (stop this search) and "." (progress)
// at the front of the input act at once.  The end of the input, too, waits
// for the command, as a typed "quit" would.
extern int batch_run;
// Set by the input poller when standard input has ended under work that was
// typed (a command that runs to completion, or a command file opened by a
// typed command): the search stops at once, the command stops after it,
// keeping and saying what it completed, and the program then ends as "quit"
// ends it.  Work given before anything was typed (on the command line, with
// no input at all) runs to its end.
extern int stopped_by_end_of_input;

// Extensions.
extern int passed_pawn_extensions;  // nonzero enables the passed-pawn push extension
// clang-format off
inline constexpr int push_extensions[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
// clang-format on

// Statistics of the current search.
extern int max_search_depth;
extern int transposition_hashes, transposition_hashes_value;
extern int transposition_hashes_bound, transposition_hashes_cutoff;
extern int check_extensions_done, recapture_extensions_done, passed_pawn_extensions_done;
extern int null_moves_tried, null_moves_wasted;
extern int nodes_searched_null_move, nodes_searched_null_move_wasted;

// Transposition tables.
extern int log_hash_table_size, hash_table_size;
extern BitBoard hash_mask;
extern TransEntry* trans_ref_w;
extern TransEntry* trans_ref_b;
// One byte per entry of each table, parallel to it: the top eight bits of
// the key the entry holds (bits 40-47 of word2).  A probe reads an entry
// only when its byte fits the key, so that most probes, which find nothing,
// touch this array sixteen times smaller than the table instead of four
// cache lines of the table.  Every write of an entry's word2 goes through
// TransWrite, which keeps the byte in step.
extern std::uint8_t* trans_tags_w;
extern std::uint8_t* trans_tags_b;
// How long the last AllocateTranspositionTables took to claim and clear its
// memory, in microseconds of processor time (the system's work of supplying
// the pages included; unlike the wall clock it does not grow with the load
// of the machine).
extern long long trans_set_up_microseconds;
// A set-up that took this long (a tenth of a second) is a wait worth telling
// the user about; the front ends report it.
inline constexpr long long TRANS_SET_UP_NOTICEABLE = 100000;

// Generations.  Every entry carries the generation it was written in, so
// that starting a search ages both tables without visiting them: an entry of
// the first hash_table_size of a table is old when it was written in an
// earlier generation (the overflow entries never age).  When the
// evaluation's weights change, every entry written before
// trans_stale_generation counts as holding neither an evaluation nor a
// bound (its move, value and depth stay).  After TRANS_GENERATIONS - 1
// generations the numbers start again, with one walk over the tables that
// writes down what they stand for.
inline constexpr int TRANS_GENERATIONS = 256;
extern int trans_generation;
extern int trans_stale_generation;
// Entries of the first hash_table_size of each table written in this
// generation (not old).
extern int trans_used_w, trans_used_b;

// Field access and the probe sequence shared by the table routines.
inline constexpr int TRANS_BIAS = 131072;  // added to stored values and evaluations
inline constexpr std::uint64_t TRANS_FIELD_20 = (1u << 20) - 1;
inline constexpr std::uint64_t TRANS_KEY_BITS = (std::uint64_t{1} << 48) - 1;
inline constexpr int TRANS_PROBES = 4;
constexpr int TransGeneration(const TransEntry& e) { return static_cast<int>(e.word2 >> 56); }
// Whether the evaluation and the bound of an entry were written under other
// weights of the evaluation.
inline bool TransStale(const TransEntry& e) { return TransGeneration(e) < trans_stale_generation; }
constexpr Move TransMove(const TransEntry& e) { return static_cast<Move>(e.word1 & 0x1FFFFF); }
// The evaluation code and the type an entry holds now: a stale entry holds
// no evaluation (code 131072) and no bound (type 0).
inline int TransEval(const TransEntry& e) {
  return TransStale(e) ? TRANS_BIAS : static_cast<int>((e.word1 >> 21) & TRANS_FIELD_20);
}
constexpr int TransValue(const TransEntry& e) { return static_cast<int>((e.word1 >> 41) & TRANS_FIELD_20); }
inline TransEntryType TransType(const TransEntry& e) {
  return TransStale(e) ? trans_no_value : static_cast<TransEntryType>((e.word1 >> 61) & 3);
}
constexpr int TransDepth(const TransEntry& e) { return static_cast<int>((e.word2 >> 48) & 255); }
constexpr std::uint64_t TransWord1(Move move, int eval_code, int value_code, TransEntryType type) {
  return (move & 0x1FFFFF) | (static_cast<std::uint64_t>(eval_code) & TRANS_FIELD_20) << 21 |
         (static_cast<std::uint64_t>(value_code) & TRANS_FIELD_20) << 41 |
         static_cast<std::uint64_t>(type & 3) << 61;
}
constexpr std::uint64_t TransWord2(std::uint64_t key, int depth, int generation) {
  return (key >> 16) | static_cast<std::uint64_t>(depth & 255) << 48 |
         static_cast<std::uint64_t>(generation & 255) << 56;
}
static_assert(TRANS_GENERATIONS == 256, "the generation is the top byte of word2");
// Whether `slot` of `table` is old: written in an earlier generation and
// among the first hash_table_size entries.
inline bool TransOld(const TransEntry* table, const TransEntry* slot) {
  return slot < table + hash_table_size && TransGeneration(*slot) != trans_generation;
}
// To be called before a store writes `slot` of `table` in this generation:
// keeps the count of the table's entries that are not old.
inline void TransCountWrite(const TransEntry* table, const TransEntry* slot) {
  if (TransOld(table, slot)) (table == trans_ref_w ? trans_used_w : trans_used_b)++;
}
// The probe sequence of key: slot k (0..3) is index0 + k * step, worked out
// once for the four slots of a probe.
struct TransProbes {
  std::uint64_t index0, step;
  std::uint64_t operator[](int k) const { return index0 + static_cast<std::uint64_t>(k) * step; }
};
inline TransProbes TransProbesOf(std::uint64_t key) {
  return {key & hash_mask, ((key >> log_hash_table_size) & 1023) + 1};
}
// Slot k of the probe sequence of key.
inline TransEntry* TransSlot(TransEntry* table, std::uint64_t key, int k) {
  return table + TransProbesOf(key)[k];
}
// Asks the memory for the cache line at `address`.  On x86 the instruction
// itself: g++ 12 drops most __builtin_prefetch calls of these routines (a
// loop of them, or one whose address takes more than a base and an index,
// vanishes whole).
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}
// Asks for the elements of `array` (of `size` bytes each) at the four probe
// slots of key.
inline void TransPrefetchSlots(const void* array, std::size_t size, std::uint64_t key) {
  const char* base = static_cast<const char*>(array);
  const TransProbes probes = TransProbesOf(key);
  for (int k = 0; k < TRANS_PROBES; k++) PrefetchLine(base + probes[k] * size);
}
// The key byte of an entry's position, and the array of them for a table.
constexpr std::uint8_t TransTag(std::uint64_t key) { return static_cast<std::uint8_t>(key >> 56); }
static_assert(TransTag(0xA5C3000000000000ull) == ((TransWord2(0xA5C3000000000000ull, 9, 7) >> 40) & 255));
inline std::uint8_t* TransTags(const TransEntry* table) {
  return table == trans_ref_w ? trans_tags_w : trans_tags_b;
}
// Writes both words of `slot` of `table`, and its key byte.
inline void TransWrite(const TransEntry* table, TransEntry* slot, std::uint64_t word1, std::uint64_t word2) {
  slot->word1 = word1;
  slot->word2 = word2;
  TransTags(table)[slot - table] = static_cast<std::uint8_t>(word2 >> 40);
}
// Asks the memory for the key bytes of the probe slots of position[ply] in
// the table of `side`, so that they are on their way while the node gets
// ready to probe.
inline void TransPrefetch(int ply, int side) {
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  if (!table) return;
  const std::uint8_t* tags = side ? trans_tags_w : trans_tags_b;
  const std::uint64_t key = position[ply].hash_key;
  TransPrefetchSlots(tags, 1, key);
}
// Asks the memory for the four probe entries themselves, for a node that
// will store its result: the choice of the slot to write reads them.
inline void TransPrefetchEntries(int ply, int side) {
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  if (!table) return;
  const std::uint64_t key = position[ply].hash_key;
  TransPrefetchSlots(table, sizeof(TransEntry), key);
}
inline bool TransMatches(const TransEntry& e, std::uint64_t key) {
  return (e.word2 & TRANS_KEY_BITS) == key >> 16;
}
// The entry of `table` (with its key bytes `tags`) that holds the position
// of key, the first of its probe slots that does, or nullptr.
inline TransEntry* TransFind(TransEntry* table, const std::uint8_t* tags, std::uint64_t key,
                             const TransProbes& probes) {
  const std::uint8_t tag = TransTag(key);
  for (int k = 0; k < TRANS_PROBES; k++) {
    const std::uint64_t i = probes[k];
    if (tags[i] == tag && TransMatches(table[i], key)) return table + i;
  }
  return nullptr;
}
// Mate scores count plies from the root; the table keeps them counted from
// the stored node, so that a position reached at another ply, or in a later
// search, reads the same distance to mate.  This holds for exact values and
// bounds alike.
constexpr int TransValueToTable(int value, int ply) {
  if (value > MATE_BOUND) return value + ply - 1;
  if (value < -MATE_BOUND) return value - ply + 1;
  return value;
}
constexpr int TransValueFromTable(int value, int ply) {
  if (value > MATE_BOUND) return value - ply + 1;
  if (value < -MATE_BOUND) return value + ply - 1;
  return value;
}
static_assert(TransValueFromTable(TransValueToTable(65530, 3), 5) == 65528);
static_assert(TransValueFromTable(TransValueToTable(-65530, 3), 5) == -65528);
static_assert(TransValueFromTable(TransValueToTable(1234, 9), 2) == 1234);

// Resignation and draw offers.
extern int draw;
extern int resign_counter, draw_counter;

// Settings the commands change.
extern int check_extensions;            // nonzero enables the check extension
extern int recapture_extensions;        // nonzero enables the recapture extension
extern int quiescence_checks;           // how far the quiescence search follows checks, 0 not
extern int null_depth;                  // the null-move search's extra depth reduction
extern int selective_search;            // 1: reductions and pruning beyond the full-width search
extern int search_depth;                // a fixed depth ("sd"), 0 for none
extern Move search_move;                // the one root move to search ("search"), 0 for all
extern int search_time_limit;           // a fixed time per move ("st"), seconds, 0 for none
extern long long search_time_limit_ms;  // the same to the millisecond (as ClockMs), -1 for none
extern int noise_level;                 // nodes a search takes before it reports
extern int show_extensions;
extern int trace_level;
extern int do_ponder;     // 1: ponder on the opponent's time
extern int resign;        // resign below -resign pawns (0 never) ...
extern int resign_count;  // ... for this many moves in a row
extern int draw_count;    // offer a draw after this many moves at the draw score

// What the last search found and how fast it ran.
extern int last_search_value;
extern int nodes_searched, nodes_per_second, cpu_percent;
// The predicted reply to ponder on, whether the ponder search ended, and
// whether the opponent then played it.
extern Move ponder_move;
extern int ponder_completed;
extern int made_predicted_move;

// Search reports sent to a chess server ("kibitz", "whisper").
inline constexpr int WHISPER_TEXT_SIZE = 512;
extern int kibitz, whisper;
extern char whisper_text[WHISPER_TEXT_SIZE];
extern int whisper_depth, whisper_value;

// ---------------------------------------------------------------------------
// Iterative deepening and the root.
int Iterate(int side, int search_type);
void RootMoveList(int side);
void SearchOutput(int side, int value, int bound);
// Called, when set, as the search finds a new best root move (with its line,
// inside the window) and as each iteration ends: the iteration depth, the
// value for the side to move at the root (root_wtm), the tenths of a second
// since the search began, the nodes searched so far and the line from the
// root, position[1].  The routine may play the line on the records from
// ply 1 on (position[2] and beyond), as the search's own report does, and
// must change nothing else.  nullptr (the default) reports nothing.
extern void (*search_report)(int depth, int value, int elapsed_tenths, std::uint64_t nodes,
                             const Variation& pv);

// The searches.
int Search(int alpha, int beta, int side, int depth, int ply, int do_null, int node_type);
int Quiesce(int alpha, int beta, int side, int depth, int ply);
int QuiesceFull(int alpha, int beta, int side, int depth, int ply);
// The score of a node that cannot go deeper (last ply, or no room left in
// the move list): its static evaluation inside the window.
int SearchHorizon(int alpha, int beta, int side, int ply);
// The value of a node RepetitionCheck finds drawn (a repetition, the
// fifty-move rule or bare minor pieces), not bounded by the window; below
// beta the path to the node becomes its parent's line.
int SearchRepetitionDraw(int ply, int side, int alpha, int beta);
// The value of a stalemated node, inside the window; inside it the path to
// the node becomes its parent's line.
int SearchStalemate(int ply, int side, int alpha, int beta);
// pv[target] becomes the current path current_move[1..length].
void PathFromCurrentMoves(int target, int length, int hashed);
// A node at ply hands its line pv[ply] up to its parent's pv[ply - 1].
void BackUpVariation(int ply);
// True when ply may generate moves: the per-ply records and the move list
// have room for another ply.
bool RoomToGenerate(int ply);
// True when the king of `turn` is attacked in position[ply].
bool KingAttacked(int ply, int turn);
// Node entry's look at the clock and the input, every
// nodes_between_time_checks nodes; true when the search must stop.
bool PollClockAndInput(int ply);
// The transposition-table probe of a search node below the root: true when
// the table decides the node, with its value in `value`; otherwise `alpha`
// may have been raised.
bool TableDecides(int ply, int depth, int side, int& alpha, int beta, int incoming_alpha, int& value);
// The trace line of a move about to be searched: "[s-%d] nt=%d" for the
// full-width search (node_type >= 0), "[<tag>-%d]" for the quiescence search.
void SearchTrace(int ply, int depth, int side, int alpha, int beta, const char* tag, int phase,
                 int node_type);

// Move ordering.
int NextMove(int depth, int ply, int side);
int NextCapture(int ply, int side, int depth);
int NextEvasion(int ply, int side);
BitBoard NextEvasionInterposeSquares(int ply, int side, int checkers, int direction, int king_square,
                                     int checker_square);
// What Debug builds check after every step of a picker that began in phase
// `before`: the phase only moved on within the picker's own phases (or stayed,
// when `before` was not one of them), the ply's list lies inside move_list,
// and a move handed out (`returned` nonzero) is not empty and comes with a
// phase of the picker no later than the one the picker is now in.
bool PickerStepSound(int ply, PickerPhase before, int returned, bool (*phase_of)(int));
// Shared by the pickers: hands out hash_move[ply] as the move of `phase`
// when ValidMove accepts it (returns phase), else logs it and returns 0.
int NextHashMove(int ply, int side, PickerPhase phase);
// Keys the moves of ply by expected material gain (the table move's slot is
// cleared and keyed hash_key), sorts them stably, best first, and sets
// `remaining` (keys of 0 or more) and `next`.
void NextSortCaptures(int ply, int side, int hash_key);
// The capture phase of a picker: generate the captures of ply once and sort
// them, the table's move keyed `hash_key`.
void NextGenerateCaptures(int ply, int depth, int side, int hash_key);
// Sorts moves by their values, highest first; stable: moves of equal value
// keep their generation order (an insertion sort).
void SortMovesByValue(Move* list, int* values, int n);
// Hands out the move of ply with the largest positive history value (the
// first of equals in list order); returns 0 when no move has any.  While the
// history table stays unchanged from one call to the next, the moves are put
// in that order once instead of being looked through again at every call.
// NextHistoryForget(ply) is called when ply gets a new list of moves.
int NextHistoryMove(int ply, int side);
void NextHistoryForget(int ply);
void HistoryBest(int ply, int depth, int side);
// A new game position was set up: what the search learned from the
// positions before it goes (the last mate score, the history counters, the
// killer moves), and the game is far out of the book.
void ForgetSearchMemory();
void HistoryRefutation(int ply, int depth, int side);
// The selective search's other half of a refutation: the quiet moves
// `tried` (count of them) searched before it at the node, to `depth`, lose
// history value.
void HistoryPassedOver(int depth, int side, const Move* tried, int count);

// The selective search (selective_search on).  The margins are in
// thousandths of a pawn, the depths in plies.
// A node this shallow whose evaluation stands this far above beta fails
// high without a search.
inline constexpr int REVERSE_FUTILITY_DEPTH = 6;
constexpr int ReverseFutilityMargin(int depth) { return 1000 * depth; }
// Quiet moves at a node this shallow are not searched when the evaluation
// and this margin cannot reach alpha ...
inline constexpr int FUTILITY_DEPTH = 3;
constexpr int FutilityMargin(int depth) { return 500 + 1000 * depth; }
// ... nor once this many moves have been looked at.
inline constexpr int LATE_MOVE_DEPTH = 3;
constexpr int LateMoveCount(int depth) { return 3 + depth * depth; }
static_assert(FutilityMargin(1) > 1000 && LateMoveCount(1) == 4 && LateMoveCount(3) == 12);
// At a node this shallow, such a move (or a losing capture) is not searched
// when the exchange on its square loses more than this: a quiet move whose
// piece is lost for next to nothing at the first ply, then more and more.
inline constexpr int SEE_PRUNING_DEPTH = 4;
constexpr int SeePruningMargin(bool quiet, int depth) { return (quiet ? 600 : 1000) * depth; }
static_assert(SeePruningMargin(true, 1) < 1000 && SeePruningMargin(false, 1) == 1000 &&
              SeePruningMargin(true, SEE_PRUNING_DEPTH) < 3500);
// The plies a late move of a node of `depth` loses, as the `moves`-th move
// looked at (before the adjustments of the search).
int LateMoveReduction(int depth, int moves);
// Whether position[ply] may be pruned forward for `side` inside (alpha,
// beta): not in a pawn ending, not near a mate score.
bool SelectivePruningAllowed(int ply, int side, int alpha, int beta);
// The plies the null move takes off a node of `depth` whose evaluation is
// `eval` (at least beta).
int NullMoveReduction(int depth, int eval, int beta);
// Whether the quiescence search of the selective search leaves out the
// capture `move` of `side` at ply (made: position[ply + 1] is after it),
// when standing pat is worth `stand_pat` and alpha is `alpha`: it cannot
// come near alpha by this margin.
inline constexpr int QUIESCE_DELTA_MARGIN = 1500;
bool QuiesceCaptureHopeless(int ply, Move move, int side, int stand_pat, int alpha);
// Whether a null move that failed high at position[ply] must be confirmed
// by a search of the real moves `depth` deep: where zugzwang is likely.
bool NullMoveNeedsVerifying(int ply, int side, int depth);

// Transposition tables.
int Lookup(int ply, int depth, int side, int* value, int alpha, int beta);
void StoreBest(int ply, int depth, int side, int value, int alpha);
void StoreRefutation(int ply, int depth, int side, int value);
void StorePV(int ply, int side);
void InitializeHashTables();
// The evaluation's preparation for a search from position[1] with wtm to
// move (PreEvaluate).  When its weights changed, the scores cached under the
// old ones are forgotten: every static evaluation and bound stored in the
// transposition tables (their moves, values and depths stay), then the pawn
// table.
void PrepareEvaluation(int side);
// A new search begins: a new generation, in which everything stored so far
// is old.  Costs no walk over the tables (but one in TRANS_GENERATIONS).
void AgeTranspositionTables();
// 1 (the default): Iterate ages the tables as it starts.  A caller that runs
// one search through several calls of Iterate (the front ends' deepening, one
// call a depth) ages the tables itself once and sets this to 0 meanwhile.
extern int search_ages_tables;
// Frees and (re)allocates both transposition tables with 2^log_size entries
// plus the overflow room, zeroed, and sets the sizes and hash_mask.
// log_size 0 removes them (sizes 0) and counts as success.  Returns 1 on
// success; on failure prints "malloc() failed, not enough memory.", leaves
// no tables (sizes 0) and returns 0; returns -1 without changing anything
// for a log size outside 0..MAX_LOG_HASH_SIZE.
int AllocateTranspositionTables(int log_size);

// Repetition and draw rules.
int RepetitionCheck(int ply);
int RepetitionDraw();
// RepetitionDraw's test for a record whose key is the one at repetition_head.
int RepetitionDrawOf(const BoardState& p);
// Keeps the game part of the repetition list short enough that the search
// path still fits: drops the oldest entries (never needed, as the fifty-move
// count then decides) when the head is past REPETITION_GAME_ROOM.  Call
// before the head is advanced.
void RepetitionMakeRoom();
int Drawn(int ply, int value);

// Time control.
void TimeSet(int search_type);
int TimeCheck();
void TimeAdjust(int time_used);
// The search's clock starts now (start_time and start_time_ms); the
// milliseconds since; whether the target time is used up.
void TimeStart();
long long TimeUsedMs();
bool TimeTargetReached();
// A fixed time per move in milliseconds ("st"), 0 for none.
long long FixedMoveTimeMs();
// The nodes between two clock checks: often enough that the shortest
// budget ends on time, and that a node limit holds within a thousand.
int TimeCheckInterval();

// Pondering and input during a search.
int Ponder(int side);
void Interrupt(int ply);
int CheckInput();

// Resignation and draw offers.
void ResignOrDraw(int value);

// The bench: a fixed set of positions searched to a fixed depth; prints and
// returns the total node count.
std::int64_t Bench();

#endif  // PELLIK_SEARCH_SEARCH_H
