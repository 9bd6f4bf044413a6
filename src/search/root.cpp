// The root move list and the report of each root move that becomes best.
#include <cstdio>
#include <cstring>

#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// The score that orders a root move: the evaluation after it, less what it
// leaves hanging, with the previous principal move first.
static int RootScore(Move move, int side) {
  // Step 2.1: an illegal move sinks to the end and is dropped, and so does
  // the capture of a king (possible only in a set-up position).
  if (Captured(move) == king) return -4000000;
  MakeMove(1, move, side);
  static_eval[2] = 0;
  if (KingAttacked(2, side)) return -4000000;
  // Step 2.2: the evaluation, less the pieces the move leaves hanging.
  current_move[1] = move;
  int score = Evaluate(2, side, -99999, 99999);
  const BoardState& p = position[2];
  BitBoard pieces = side ? (p.w_queen | p.w_rook | p.w_bishop | p.w_knight | p.w_pawn)
                         : (p.b_queen | p.b_rook | p.b_bishop | p.b_knight | p.b_pawn);
  for (; pieces; pieces &= clear_mask[FirstOne(pieces)]) {
    int hanging = EnPrise(2, FirstOne(pieces), !side);
    if (hanging > 0) score -= hanging;
  }
  // Step 2.3: the previous principal move first.
  if (pv[0].path_length >= 1 && move == pv[0].path[1]) score += 2000000;
  // Step 2.4: an under-promotion scores a little less.
  if (Promote(move) && Promote(move) != queen) score -= 50;
  return score;
}

void RootMoveList(int side) {
  // Step 1: generate every move of the root.
  easy_move = 0;
  first[1] = last[0];
  const BoardState& p = position[1];
  last[1] = GenerateMoves(1, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, first[1]);
  Move* list = first[1];
  int n = static_cast<int>(last[1] - first[1]);
  // Step 2: score the moves (a single move needs no order).
  static int scores[MOVE_LIST_SIZE];
  if (n > 1) {
    for (int i = 0; i < n; i++) scores[i] = RootScore(list[i], side);
    // Step 3: a stable sort, best first; drop the illegal moves.
    SortMovesByValue(list, scores, n);
    while (n > 0 && scores[n - 1] < -2999999) n--;
    // The moves of the lines already found are left out.
    if (root_excluded_count > 0) {
      int kept = 0;
      for (int i = 0; i < n; i++) {
        bool excluded = false;
        for (int k = 0; k < root_excluded_count; k++) excluded = excluded || list[i] == root_excluded[k];
        if (excluded) continue;
        list[kept] = list[i];
        scores[kept++] = scores[i];
      }
      n = kept;
    }
    if (n > 0 && scores[0] > 1000000) scores[0] -= 2000000;
    if (n > 1 && scores[0] > scores[1] + 800) easy_move = 1;
  } else if (n == 1) {
    scores[0] = 0;
    for (int k = 0; k < root_excluded_count; k++)
      if (list[0] == root_excluded[k]) n = 0;
  }
  // The root list holds ROOT_LIST_SIZE moves; beyond that the worst go.
  if (n > ROOT_LIST_SIZE) n = ROOT_LIST_SIZE;
  last[1] = first[1] + n;
  for (int i = 0; i < n; i++) root_sort_value[i] = scores[i];
  // Step 4: the traced list, with each move's fresh evaluation.
  if (trace_level > 0) {
    Print(1, "produced %d moves at root\n", n);
    for (int i = 0; i < n; i++) {
      MakeMove(1, list[i], side);
      static_eval[2] = 0;
      current_move[1] = list[i];
      int fresh = Evaluate(2, side, -99999, 99999);
      Print(1, "%s/%d/%d  ", OutputMove(&list[i], 1, side), scores[i], fresh);
      if ((i + 1) % 5 == 0) Print(1, "\n");
    }
    Print(1, "\n");
  }
}

// Prints a principal variation in context: each move is made on the per-ply
// records so that it is written for its own position.  A new line (with 37
// blanks of indentation) begins after every eighth move.
struct LinePrinter {
  int level;
  int printed = 0;
  bool indent_due = false;
  void Indent() {
    if (indent_due) Print(level, "%37s", "");
    indent_due = false;
  }
  void Add(const char* text, int flags) {
    Indent();
    Print(level, " %s", text);
    if (show_extensions) {
      static const char marks[] = "-x=.";
      for (int b = 0; b < 4; b++)
        if (flags & (1 << b)) Print(2, "%c", marks[b]);
    }
    if (++printed % 8 == 0) {
      Print(level, "\n");
      indent_due = true;
    }
  }
};

// Appends " move" to whisper_text for each move of pv[1].
static void BuildWhisperText() {
  std::size_t used = 0;
  const char* start = booking ? "(book)" : "";
  used = static_cast<std::size_t>(snprintf(whisper_text, sizeof whisper_text, "%s", start));
  int turn = root_wtm;
  for (int i = 1; i <= pv[1].path_length && i <= MAX_PV_LENGTH; i++) {
    Move move = pv[1].path[i];
    if (!ValidMove(i, turn, move)) break;
    const char* text = OutputMove(&move, i, turn);
    if (used + std::strlen(text) + 2 > sizeof whisper_text) break;
    used += static_cast<std::size_t>(snprintf(whisper_text + used, sizeof whisper_text - used, " %s", text));
    MakeMove(i, move, turn);
    turn = !turn;
  }
}

void SearchOutput(int side, int value, int bound) {
  (void)side;
  // Step 1: an aborted search reports nothing.
  if (abort_search) return;
  // Step 2: the move that becomes best goes to the front of the list.
  Move* list = first[1];
  int n = static_cast<int>(last[1] - first[1]);
  int index = 0;
  while (index < n && list[index] != current_move[1]) index++;
  if (index > 0 && index < n) {
    Move best = list[index];
    for (int i = index; i > 0; i--) list[i] = list[i - 1];
    list[0] = best;
    easy_move = 0;
  }
  // A root move that fails high is the best known move, whether or not it
  // is reported.
  if (value >= bound && current_move[1] != pv[1].path[1]) {
    pv[1].path[1] = current_move[1];
    pv[1].path_length = 1;
    pv[1].path_hashed = 0;
    pv[1].path_depth = iteration_depth;
  }
  // Step 3: the report.
  if (value > MATE_BOUND || nodes_searched > noise_level) {
    end_time = static_cast<int>(GetTime(time_type));
    unsigned elapsed = static_cast<unsigned>(end_time - start_time);
    if (value < bound) {
      Print(2, "               %2i   %s", iteration_depth, DisplayTime(elapsed));
      Print(2, "%s   ", DisplayEvaluation(value));
      LinePrinter line{2};
      int turn = root_wtm;
      int length = pv[1].path_length < MAX_PV_LENGTH ? pv[1].path_length : MAX_PV_LENGTH;
      int i = 1;
      for (; i <= length; i++) {
        Move move = pv[1].path[i];
        if (!ValidMove(i, turn, move)) break;
        line.Add(OutputMove(&move, i, turn), pv_extensions[1][i]);
        MakeMove(i, move, turn);
        turn = !turn;
      }
      if (pv[1].path_hashed && i > length) {
        // Extend the line from the table while it knows exact values.
        for (int ply = length + 1; ply <= MAX_PV_LENGTH; ply++) {
          int stored = 0;
          if (!Lookup(ply, 0, turn, &stored, -MATE, MATE) || !hash_move[ply]) break;
          Move move = hash_move[ply];
          if (!ValidMove(ply, turn, move)) break;
          pv[1].path[ply] = move;
          pv[1].path_length = ply;
          pv_extensions[1][ply] = line_from_table;
          bool cycle = false;
          for (int k = 1; k < ply; k++) cycle = cycle || pv[1].path[k] == move;
          if (cycle) break;
          line.Indent();
          Print(2, show_extensions ? " %s." : " %s", OutputMove(&move, ply, turn));
          if (++line.printed % 8 == 0) {
            Print(2, "\n");
            line.indent_due = true;
          }
          MakeMove(ply, move, turn);
          turn = !turn;
        }
        line.Indent();
        Print(2, " ...");
      }
      Print(2, "   \n");
      if (search_report)
        search_report(iteration_depth, value, static_cast<int>(elapsed),
                      static_cast<std::uint64_t>(nodes_searched), pv[1]);
    } else {
      Print(2, "               %2i   %s      ++   ", iteration_depth, DisplayTime(elapsed));
      Print(2, " %s\n", OutputMove(&current_move[1], 1, root_wtm));
    }
  }
  // Step 4: the text the driver may whisper or kibitz.
  if ((whisper || kibitz) && !puzzling) {
    BuildWhisperText();
    whisper_depth = iteration_depth;
    whisper_value = value;
  }
}
