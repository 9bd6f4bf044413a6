// The turn cycle: ponder while the opponent thinks, read his move (or a
// command), play it, then search and play the program's reply.  Each pass of
// the loop in PlayGame() is one cycle; the loop ends only through a command
// that ends the program ("quit", "end", or the end of standard input).
#include "driver/loop.h"

#include <cstdlib>
#include <cstring>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/records.h"
#include "moves/moves.h"
#include "search/search.h"

// The value of the program's last search, for the resignation and draw test
// after the opponent's move.
static int last_value = 0;

static const char* Side(int white) { return white ? "White" : "Black"; }

// Reads the next token into input.  At the end of a command file the
// keyboard takes over again; at the end of standard input the program ends
// as "quit" ends it.
static void ReadGameToken() {
  // Input that ended under the commands of a file a typed command opened
  // ends them too.
  if (stopped_by_end_of_input && input_stream != stdin) {
    printf("the input has ended: the rest of the command file is not run.\n");
    fclose(input_stream);
    input_stream = stdin;
  }
  for (;;) {
    if (ReadInputToken(input, TOKEN_SIZE) >= 0) return;
    if (input_stream != stdin) {
      fclose(input_stream);
      input_stream = stdin;
      continue;
    }
    Option("quit");
    // Only a running search refuses "quit", and none runs here.
    std::exit(0);
  }
}

// The program was mated or stalemated: the game is over, and the side to
// move stays the one that has no move, as the records show it.
static void GameIsOver() {
  const bool mated = Attacked(wtm ? position[0].white_king : position[0].black_king, 0, !wtm) != 0;
  Print(0, "the game is over (%s); \"new\" starts a new game.\n", mated ? "checkmate" : "stalemate");
}

// Step 2: the input loop.  Returns the opponent's move, or 0 for "move"/"go".
static Move OpponentMove() {
  for (;;) {
    // Step 2.1: think on the opponent's time.  input is emptied first, so that
    // a ponder search that ended without a token (the input ended) is told
    // apart from one that a token stopped.  While commands come from a file
    // the next one is already there: there is no time to think.
    bool pondered = false;
    if (do_ponder && !ponder_completed && !over && input_stream == stdin) {
      input[0] = 0;
      Ponder(wtm);
      pondered = true;
    }
    // Step 2.2: a token that stopped pondering is already in input.
    bool read = false;
    if (pondered && !over && ponder_move && !ponder_completed && input[0]) {
    } else if (!made_predicted_move) {
      // Step 2.3: prompt and read.
      if (!ics) printf("%s(%d): ", Side(wtm), move_number);
      fflush(stdout);
      ReadGameToken();
      read = true;
    }
    // Step 2.4: echo a token that came from pondering; log a typed one.
    if (!read && !ics)
      Print(0, "%s(%d): %s\n", Side(wtm), move_number, input);
    else if (log_file)
      fprintf(log_file, "%s(%d): %s\n", Side(wtm), move_number, input);
    // Step 2.5: the predicted move was played.
    if (made_predicted_move) return ponder_move;
    // "." asks a search how far it has come; it is never a move, not even
    // the predicted one: only the move itself plays a move.
    if (std::strcmp(input, ".") == 0) {
      printf("\".\" shows the progress of a search; none is running.\n");
      continue;
    }
    // Steps 2.6 to 2.8: a command, or "move"/"go".
    opponent_end_time = static_cast<int>(GetTime(1));
    if (Option(input)) {
      if (made_predicted_move) return ponder_move;
      continue;
    }
    if (made_predicted_move) return ponder_move;
    // A finished game takes no further move, from either side.
    if (over) {
      GameIsOver();
      continue;
    }
    if (std::strcmp(input, "move") == 0 || std::strcmp(input, "go") == 0) return 0;
    // Step 2.9: a move.  A server may report a move of the side that was
    // not expected to move.
    Move move;
    if (!ics) {
      move = InputMove(input, 0, wtm, 0);
    } else {
      move = InputMoveICS(input, 0, wtm, 1);
      if (!move) {
        move = InputMoveICS(input, 0, !wtm, 0);
        // The side that was to move has passed; the record says so.
        if (move) SetSideToMove(!wtm);
      }
    }
    if (move) return move;
  }
}

// Step 3: play the opponent's move on the game position.
static void PlayOpponentMove(Move move) {
  WriteGameMove(GameLength(), OutputMove(&move, 0, wtm), 1);
  TrimGameFile(GameLength() + 1);
  if (ics) printf("%d. %s\n", move_number, OutputMoveICS(&move));
  MakeMoveRoot(move, wtm);
  if (RepetitionDraw() == 1) Print(0, "game is a draw by repetition.\n");
  if (RepetitionDraw() == 2) Print(0, "game is a draw by the 50 move rule.\n");
  ResignOrDraw(last_value);
  wtm = !wtm;
  if (wtm) move_number++;
  Print(1, "              time used: %s\n",
        DisplayTime(static_cast<unsigned>(opponent_end_time - opponent_start_time)));
}

// Step 5.6.11: keep the expected reply to ponder on, and the rest of the line
// to start the next search from.
void PredictReply() {
  Variation& line = pv[0];
  if (line.path_length >= 2 && ValidMove(0, !wtm, line.path[2])) {
    ponder_move = line.path[2];
    for (int i = 1; i <= line.path_length - 2; i++) line.path[i] = line.path[i + 2];
    line.path_length -= 2;
    line.path_depth -= 2;
    if (line.path_depth > line.path_length) line.path_depth = line.path_length;
    if (line.path_length == 0) line.path_depth = 0;
    if (line.path_depth < 0) line.path_depth = 0;
  } else {
    line.path_depth = 0;
    ponder_move = 0;
  }
}

// Step 5.6: announce and play the program's move m.
static void PlayProgramMove(Move m, int value) {
  // Steps 1 and 2: a forced mate either way.
  if (value >= 65437 && value <= 65533) {
    int n = (65536 - value) / 2;
    Print(1, "\nPellik will mate in %d moves.\n\n", n);
    if (kibitz)
      printf("kibitz Pellik will mate in %d moves.\n\n", n);
    else if (whisper)
      printf("whisper Pellik will mate in %d moves.\n\n", n);
  } else if (value >= -65534 && value <= -65437) {
    int n = (value + 65536) / 2;
    Print(1, "\nPellik will be mated in %d moves.\n\n", n);
    if (whisper) printf("whisper Pellik will be mated in %d moves.\n\n", n);
  }
  // Step 3: show the move.
  const char* text = OutputMove(&m, 0, wtm);
  if (!ics) {
    Print(0, "\n");
    fputs(Reverse(), stdout);
    if (audible_alarm) putchar(audible_alarm);
    Print(0, "%s(%d): %s ", Side(wtm), move_number, text);
    fputs(Normal(), stdout);
    Print(0, "\n");
  } else {
    if (log_file) fprintf(log_file, "%s(%d): %s\n", Side(wtm), move_number, text);
    printf("%d. ... %s\n", move_number, OutputMoveICS(&m));
  }
  // Step 4: the move mates.
  if (value == 65534) {
    Print(0, "checkmate\n");
    if (ics) puts(wtm ? "White mates" : "Black mates");
  }
  // Step 5: the clock.
  int used = program_end_time - program_start_time;
  Print(1, "              time used: %s\n", DisplayTime(static_cast<unsigned>(used)));
  TimeAdjust(used);
  // Steps 6 to 10: record and play it.
  WriteGameMove(GameLength(), OutputMove(&m, 0, wtm), 1);
  TrimGameFile(GameLength() + 1);
  MakeMoveRoot(m, wtm);
  if (RepetitionDraw() == 1) Print(0, "%sgame is a draw by repetition.%s\n", Reverse(), Normal());
  if (RepetitionDraw() == 2) Print(0, "%sgame is a draw by the 50 move rule.%s\n", Reverse(), Normal());
  ResignOrDraw(value);
  if (log_file) DisplayChessBoard(log_file, position[0]);
  // Step 11: guess the opponent's reply.
  PredictReply();
}

// Step 5: the program's turn.
static void ProgramMove(Move opponent_move) {
  // Step 1: the opponent played the move the finished ponder search assumed.
  if (ponder_completed && opponent_move && opponent_move == ponder_move) made_predicted_move = 1;
  ponder_move = 0;
  thinking = 1;
  int value;
  if (made_predicted_move) {
    value = last_search_value;
  } else {
    if (whisper || kibitz) std::snprintf(whisper_text, sizeof whisper_text, "n/a");
    pv[0].path_length = 0;
    pv[0].path_depth = 0;
    value = Iterate(wtm, 1);
  }
  pv[0] = pv[1];
  thinking = 0;
  last_value = value;
  const bool moved = pv[0].path_length != 0;
  if (!moved) {
    // Step 5.5: no legal move.
    fputs(Reverse(), stdout);
    if (value == -65535) {
      over = 1;
      Print(0, "checkmate\n");
      if (ics) puts(wtm ? "Black mates" : "White mates");
    } else if (!Attacked(wtm ? position[0].white_king : position[0].black_king, 0, !wtm)) {
      // No move and no check: the game is drawn, and over as surely as
      // after a mate.
      over = 1;
      Print(0, "game is a draw by stalemate.\n");
    }
    fputs(Normal(), stdout);
  } else {
    PlayProgramMove(pv[0].path[1], value);
  }
  // Steps 7 and 8: the other side's turn, and a check of the position.  A
  // turn that made no move (a mate or stalemate on the board) stays where it
  // is: the game ends with the side that cannot move to move.
  if (moved) {
    wtm = !wtm;
    if (wtm) move_number++;
  }
  ValidatePosition(0);
  // Step 9: reports to the server.
  if (nodes_searched) {
    if (kibitz >= 2) {
      printf("kibitz depth:%d  score:%s  nodes:%d  nps:%d  cpu:%d%%\n", whisper_depth,
             DisplayEvaluation(whisper_value), nodes_searched, nodes_per_second, cpu_percent);
      if (kibitz >= 3) printf("kibitz pv:%s\n", whisper_text);
    } else if (whisper >= 1) {
      printf("whisper depth:%d  score:%s  nodes:%d  nps:%d  cpu:%d%%\n", whisper_depth,
             DisplayEvaluation(whisper_value), nodes_searched, nodes_per_second, cpu_percent);
      if (whisper >= 2) printf("whisper pv:%s\n", whisper_text);
    }
  }
  fflush(stdout);
}

// Step 7: old history counts weigh less in every new cycle, and the killer
// statistics start again.
void AgeHistory() {
  for (int i = 0; i < 4096; i++) {
    history_w[i] >>= 8;
    history_b[i] >>= 8;
  }
  for (int ply = 0; ply < MAX_PLY; ply++) killer_move_count[ply][0] = killer_move_count[ply][1] = 0;
}

void PlayGame() {
  for (;;) {
    // Step 1: the opponent's clock starts; no prediction yet.
    opponent_start_time = static_cast<int>(GetTime(1));
    made_predicted_move = 0;
    ponder_completed = 0;
    // Steps 2 and 3: the opponent's move, or a command that starts the program.
    Move move = OpponentMove();
    if (move)
      PlayOpponentMove(move);
    else
      position[1] = position[0];
    // Step 4: check the position.
    ValidatePosition(0);
    // Step 5: the program's move, unless it is told to wait.
    if (!force) ProgramMove(move);
    AgeHistory();
  }
}
