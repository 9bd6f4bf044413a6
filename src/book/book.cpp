// Choosing a move from the opening books.
//
// The small hand-made book (books.bin) is asked first; only when it has
// nothing is the large book (book.bin) asked.  A book move is found by making
// every root move and looking the resulting position up; the moves found are
// filtered by their flags and by the results of the games they came from,
// and one is chosen at random with weights from the game counts, or, with
// "book random 0" in the large book, by a short search over the book moves.
#include "book/book.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// The 16 user flags, "0" to "F": character k is status bit 0x100 << k.
static constexpr const char ch[] = "0123456789ABCDEF";

// How widely the weighted choice may stray from the most played move, by move
// number ("book random 2").
static constexpr float variance[10] = {0.4f, 0.4f, 0.5f, 0.5f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
static float tvar = 0.0f;

inline constexpr int BOOK_MOVES = 200;
inline constexpr int BUFFER_ENTRIES = 600;

// The book moves found at the root, and the candidates chosen from them.
static Move book_moves[BOOK_MOVES];
static int book_status[BOOK_MOVES];
static std::int64_t book_order[BOOK_MOVES];
static int book_development[BOOK_MOVES];
static int book_evaluations[BOOK_MOVES];
static Move selected[BOOK_MOVES];
static int selected_status[BOOK_MOVES];
static std::int64_t selected_order[BOOK_MOVES];
static BookEntry buffer[BUFFER_ENTRIES];

// Root moves waiting for their book entry.
namespace {
struct Pending {
  Move move;
  std::uint64_t key;
  int found;
  BookEntry entry;
};
struct PendingList {
  Pending* moves;
  int count;
};
}  // namespace

static void MatchPiece(const BookEntry* entries, int n, void* context) {
  PendingList* list = static_cast<PendingList*>(context);
  for (int m = 0; m < list->count; m++) {
    Pending& p = list->moves[m];
    if (p.found) continue;
    for (int i = 0; i < n; i++) {
      if (entries[i].key == p.key) {
        p.entry = entries[i];
        p.found = 1;
        break;
      }
    }
  }
}

// The flag text of a status word, as the book displays report it.
static const char* FlagText(int status, int wide) {
  static char text[24];
  static const char* const wide_names[5] = {"??", "? ", "= ", "! ", "!!"};
  static const char* const names[5] = {"??", "?", "=", "!", "!!"};
  for (int bit = 0; bit < 5; bit++)
    if (status & (1 << bit)) return wide ? wide_names[bit] : names[bit];
  int n = 0;
  if (wide) {
    text[n++] = ' ';
    text[n++] = ' ';
  }
  if (status & BOOK_USER_FLAGS) {
    text[n++] = '/';
    for (int k = 0; k < 16; k++)
      if (status & (0x100 << k)) text[n++] = ch[k];
  }
  text[n] = 0;
  return text;
}

// Prints `label`, the candidate moves separated by ", ", and ")\n".
static void PrintMoves(int level, const char* label, const Move* moves, int n, int side) {
  Print(level, "%s", label);
  for (int i = 0; i < n; i++) Print(level, "%s%s", i ? ", " : "", OutputMove(&moves[i], 1, side));
  Print(level, ")\n");
}

static int Select(int found, int (*fits)(int i)) {
  int n = 0;
  for (int i = 0; i < found; i++) {
    if (!fits(i)) continue;
    selected[n] = book_moves[i];
    selected_status[n] = book_status[i];
    selected_order[n] = book_order[i];
    n++;
  }
  return n;
}

// A one-move principal variation of the book move.
static void SetBookLine(Move move) {
  pv[1].path_hashed = 0;
  pv[1].path_length = 1;
  pv[1].path[1] = move;
}

// The leading candidates played at least `bound` times or carrying flags (at
// least the first).
static int KeepLeading(int n, int bound) {
  int keep = 1;
  while (keep < n && (selected_order[keep] >= bound || selected_status[keep])) keep++;
  return keep;
}

// Steps 1 and 2: whether the books are asked at all.
static bool StillInBook(int side) {
  // Step 1: more than three moves out of book, the books are not asked again.
  if (last_move_in_book + 3 < move_number) return false;
  // Step 2: the root position itself must be a book position (the initial
  // position is in no book: nobody's move reached it).
  if (move_number > 1) {
    std::uint64_t root_key = BookPositionKey(1, 1 - side);
    BookEntry entry;
    int known = book_file && BookFindKey(book_file, "book.bin", root_key, &entry);
    if (!known) known = books_file && BookFindKey(books_file, "books.bin", root_key, &entry);
    if (!known) return false;
  }
  return true;
}

// Steps 3 to 5: the root moves this book knows and lets through, into
// book_moves and the arrays beside it; their number, and in `total` the sum
// of their counts.
static int FindBookMoves(int side, int mode, std::int64_t& total) {
  FILE*& file = mode == 1 ? books_file : book_file;
  const char* name = mode == 1 ? "books.bin" : "book.bin";
  int found = 0;
  total = 0;
  if (file) {
    // Step 3: the keys of the root moves' positions.  Repetitions are no book
    // moves.
    static Pending pending[BOOK_MOVES];
    int count = 0;
    for (Move* m = first[1]; m < last[1] && count < BOOK_MOVES; m++) {
      MakeMove(1, *m, side);
      if (RepetitionCheck(2)) continue;
      pending[count].move = *m;
      pending[count].key = BookPositionKey(2, side);
      pending[count].found = 0;
      count++;
    }
    // Quiet moves land in the cluster of the root's successors: one read
    // fetches them all.  Captures and moves that change castling or en-passant
    // rights change the top bits of the key; those are looked up in their own
    // clusters.
    int root_cluster = BookCluster(BookKey(1, side, position[1].hash_key ^ wtm_random[side]));
    PendingList list{pending, count};
    if (BookReadCluster(file, name, root_cluster, buffer, BUFFER_ENTRIES, MatchPiece, &list) >= 0) {
      for (int i = 0; i < count && file; i++) {
        if (BookCluster(pending[i].key) != root_cluster)
          pending[i].found = BookFindKey(file, name, pending[i].key, &pending[i].entry);
      }
    }
    if (file) {
      // Step 4: development of the root, from the mover's side.
      int d0 = EvaluateDevelopment(1);
      if (!side) d0 = -d0;
      // Step 5: filter the moves found by their flags and game results.
      for (int i = 0; i < count; i++) {
        if (!pending[i].found) continue;
        int s = pending[i].entry.status;
        if (s & book_reject_mask) continue;
        if (s && !(s & book_accept_mask)) continue;
        if (side && !(s & BOOK_WHITE_WON) && (s & (BOOK_BLACK_WON | BOOK_DRAWN))) continue;
        if (!side && !(s & BOOK_BLACK_WON) && (s & (BOOK_WHITE_WON | BOOK_DRAWN))) continue;
        Move move = pending[i].move;
        MakeMove(1, move, side);
        current_move[1] = move;
        int development = 0;
        if (!Captured(move)) {
          development = EvaluateDevelopment(2);
          if (!side) development = -development;
          development -= d0;
        }
        int material = side ? position[2].material_evaluation : -position[2].material_evaluation;
        book_moves[found] = move;
        book_status[found] = s;
        book_order[found] = pending[i].entry.count;
        book_development[found] = development;
        // The evaluation keeps one value per ply: forget the last move's.
        static_eval[2] = 0;
        book_evaluations[found] = Evaluate(2, side, -999999, 999999) - material;
        total += pending[i].entry.count;
        found++;
      }
    }
  }
  return found;
}

// Steps 7 to 10: the candidates among the book moves found, into selected
// and the arrays beside it, most played first, and reported; their number.
static int SelectCandidates(int side, int found, std::int64_t total) {
  // Step 7: the book's view of the position, on request.
  if (show_book) {
    for (int i = 0; i < found; i++) {
      Print(0, "%3d%% ", static_cast<int>(book_order[i] * 100 / total));
      Print(0, "%s ", DisplayEvaluation(book_evaluations[i]));
      Print(0, "%6s", OutputMove(&book_moves[i], 1, side));
      Print(0, "%s", FlagText(book_status[i] & book_accept_mask, 1));
      Print(0, " [played %d times]", static_cast<int>(book_order[i]));
      if (book_order[i] < book_lower_bound) Print(0, " (<%d)", book_lower_bound);
      if (book_development[i] < 0) Print(0, " (anti-thematic)");
      Print(0, "\n");
    }
  }
  // Step 8: the candidates: the first non-empty of these sets.
  int n = 0;
  if (book_accept_mask & BOOK_ALWAYS) n = Select(found, [](int i) { return book_status[i] & BOOK_ALWAYS; });
  if (!n && (book_accept_mask & BOOK_GOOD))
    n = Select(found, [](int i) { return book_status[i] & BOOK_GOOD; });
  if (!n && (book_accept_mask & BOOK_DRAWISH))
    n = Select(found, [](int i) {
      return (book_status[i] & BOOK_DRAWISH) && book_order[i] >= book_lower_bound ? 1 : 0;
    });
  if (!n)
    n = Select(found, [](int i) {
      return (book_status[i] & book_accept_mask) && book_order[i] >= book_lower_bound ? 1 : 0;
    });
  if (!n) n = Select(found, [](int i) { return book_development[i] >= 0 ? 1 : 0; });
  if (!n) return 0;
  // Step 9: most played first; equal counts keep their order.
  for (int pass = 0; pass < n - 1; pass++) {
    for (int i = 0; i < n - 1 - pass; i++) {
      if (selected_order[i] < selected_order[i + 1]) {
        std::swap(selected[i], selected[i + 1]);
        std::swap(selected_status[i], selected_status[i + 1]);
        std::swap(selected_order[i], selected_order[i + 1]);
      }
    }
  }
  // Step 10: report the candidates, and tell the server when asked to.
  PrintMoves(1, "              book moves(", selected, n, side);
  if (!puzzling && (whisper > 2 || kibitz > 3)) {
    int used = snprintf(whisper_text, WHISPER_TEXT_SIZE, "book moves (");
    for (int i = 0; i < n && used < WHISPER_TEXT_SIZE; i++)
      used += snprintf(whisper_text + used, static_cast<size_t>(WHISPER_TEXT_SIZE - used), "%s%s",
                       i ? ", " : "", OutputMove(&selected[i], 1, side));
    if (used < WHISPER_TEXT_SIZE)
      snprintf(whisper_text + used, static_cast<size_t>(WHISPER_TEXT_SIZE - used), ")\n");
    printf(kibitz < 3 ? "whisper %s\n" : "kibitz %s\n", whisper_text);
  }
  return n;
}

// Step 11: "book random 0" in the large book: a short search over the best
// supported candidates.
static void SearchCandidates(int side, int n) {
  if (move_number < 10) {
    int keep = 1;
    while (keep < n && selected_order[keep] * 4 >= selected_order[0]) keep++;
    n = keep;
  }
  PrintMoves(1, "              moves considered (", selected, n, side);
  if (n > 1) {
    for (int i = 0; i < n; i++) first[1][i] = selected[i];
    last[1] = first[1] + n;
    pv[0].path_depth = 0;
    booking = 1;
    Iterate(side, 1);
    booking = 0;
    return;
  }
  SetBookLine(selected[0]);
}

// What the random choice among the candidates came to.
enum BookPick : int { pick_move, pick_nothing, pick_other_book };

// Step 12: the weighted random choice among the candidates.
static BookPick DrawCandidate(int side, int n, std::int64_t total) {
  // Step 12.1: a move without flags must have been played often enough.
  if (selected_status[0] == 0 &&
      static_cast<double>(selected_order[0]) <
          static_cast<double>(total) * static_cast<double>(book_min_percent_played))
    return pick_other_book;
  // Step 12.2: drop the rarely played moves.
  std::int64_t best = selected_order[0];
  if (best < 10 * static_cast<std::int64_t>(book_lower_bound)) {
    if (best < book_absolute_lower_bound) return pick_nothing;
    n = KeepLeading(n, book_absolute_lower_bound);
  } else {
    n = KeepLeading(n, book_lower_bound);
  }
  // Step 12.3: a random number, drawn a clock-dependent number of times.
  int k = static_cast<int>((GetTime(1) / 10) % 97);
  std::uint32_t drawn = Random32();
  for (int i = 1; i < k; i++) drawn = Random32();
  std::int64_t r = std::llabs(static_cast<std::int64_t>(static_cast<std::int32_t>(drawn)));
  // Step 12.4: shape the weights.
  switch (book_random) {
    case 1:
      for (int i = 1; i < n; i++)
        if (selected_order[i] * 4 < selected_order[0]) selected_order[i] = 0;
      [[fallthrough]];
    case 2: tvar = variance[move_number >= 0 && move_number <= 9 ? move_number : 9]; break;
    case 3:
      for (int i = 0; i < n; i++)
        selected_order[i] = static_cast<std::int64_t>(std::sqrt(static_cast<double>(selected_order[i])) + 1);
      tvar = 1.0f;
      break;
    case 4:
      for (int i = 0; i < n; i++) selected_order[i] = 100;
      tvar = 1.0f;
      break;
    default: break;
  }
  // Step 12.5: the weighted choice.
  std::int64_t sum = 0;
  for (int i = 0; i < n; i++) sum += selected_order[i];
  int choice = 0;
  if (sum > 0) {
    std::int64_t pick = static_cast<std::int64_t>(static_cast<double>(r % sum) * tvar);
    for (int i = 0; i < n; i++) {
      pick -= selected_order[i];
      if (pick < 0) {
        choice = i;
        break;
      }
    }
  }
  // Step 12.6: the move becomes a one-move principal variation.
  Move move = selected[choice];
  SetBookLine(move);
  MakeMove(1, move, side);
  Print(2, "               book   0.0s    %3d%%   ",
        sum > 0 ? static_cast<int>(selected_order[choice] * 100 / sum) : 0);
  Print(2, " %s", OutputMove(&move, 1, side));
  Print(2, "%s", FlagText(selected_status[choice] & book_accept_mask, 0));
  Print(2, " [played %d times]\n", static_cast<int>(selected_order[choice]));
  return pick_move;
}

// Three phases: the book moves of the root are found, the candidates are
// selected from them, and one candidate is chosen, by a short search or by a
// weighted draw.
int Book(int side, int mode) {
  if (!StillInBook(side)) return 0;
  std::int64_t total = 0;
  const int found = FindBookMoves(side, mode, total);
  const int n = found ? SelectCandidates(side, found, total) : 0;
  if (n) {
    if (mode == 2 && book_random == 0) {
      SearchCandidates(side, n);
      return 1;
    }
    const BookPick pick = DrawCandidate(side, n, total);
    if (pick != pick_other_book) return pick == pick_move ? 1 : 0;
  }
  // Steps 6 and 13: nothing here; try the other book.
  return mode == 2 ? 0 : Book(side, 2);
}
