// Thinking on the opponent's time.
#include <cstdio>
#include <cstring>

#include "common/game.h"
#include "common/output.h"
#include "moves/moves.h"
#include "search/search.h"

static void ClearKillers() {
  std::memset(killer_move, 0, sizeof killer_move);
  std::memset(killer_move_count, 0, sizeof killer_move_count);
}

// A move that can be played for `side` in the game position.
static bool LegalInGame(Move move, int side) {
  if (!move || !ValidMove(0, side, move)) return false;
  MakeMove(0, move, side);
  const BoardState& p = position[1];
  return !Attacked(side ? p.white_king : p.black_king, 1, !side);
}

int Ponder(int side) {
  // Step 1: no completed ponder search yet.
  ponder_completed = 0;
  // Step 2: the table's best move of the game position, when it fits.
  if (!ponder_move) {
    int value = 0;
    Lookup(0, 0, side, &value, -MATE, MATE);
    ponder_move = hash_move[0];
  }
  if (ponder_move && !LegalInGame(ponder_move, side)) ponder_move = 0;
  // Step 3: no guess yet, so find one with a short search.
  if (!ponder_move) {
    if (move_number < 2) return 0;
    if (time_limit < 6) {
      puzzling = 0;
      return 0;
    }
    puzzling = 1;
    position[1] = position[0];
    Print(2, "puzzling over a move to ponder.\n");
    pv[0].path_length = 0;
    pv[0].path_depth = 0;
    ClearKillers();
    Iterate(side, 2);
    ClearKillers();
    puzzling = 0;
    // A front end stopped the search for a line that needs the position:
    // it obeys that line now, and there is nothing to ponder on.
    if (abort_search && !time_abort && puzzle_reads_input) {
      pv[0].path_length = 0;
      pv[0].path_depth = 0;
      return 0;
    }
    // A forced reply is played without a search and is left in pv[1] only.
    if (pv[0].path_length > 0)
      ponder_move = pv[0].path[1];
    else if (!abort_search && pv[1].path_length > 0)
      ponder_move = pv[1].path[1];
    pv[0].path_length = 0;
    pv[0].path_depth = 0;
    if (!ponder_move) return 0;
    position[1] = position[0];
    if (!ValidMove(1, side, ponder_move)) {
      printf("puzzle returned an illegal move!\n");
      DisplayChessMove("move= ", ponder_move);
      ponder_move = 0;
      return 0;
    }
  }
  // Step 4: announce the guessed move.
  Print(2, "%s(%d): %s [pondering]\n", side ? "White" : "Black", move_number,
        OutputMove(&ponder_move, 0, side));
  // Step 5: the guessed move is made and joins the game history.
  MakeMove(0, ponder_move, side);
  RepetitionMakeRoom();
  repetition_head++;
  repetition_list[repetition_head] = position[1].hash_key;
  if (RepetitionDrawOf(position[1]) == 1) Print(0, "game is a draw by repetition\n");
  // Step 6: pondering begins.
  pondering = 1;
  if (whisper) snprintf(whisper_text, sizeof whisper_text, "n/a");
  // Step 7: the search for the program's turn.
  made_predicted_move = 0;
  Iterate(!side, 1);
  // Step 8: the ponder search is over; the guessed move leaves the history.
  if (!abort_search) ponder_completed = 1;
  repetition_head--;
  pondering = 0;
  return made_predicted_move;
}
