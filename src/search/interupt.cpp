// Input that arrives while the program searches.
#include <cstdio>
#include <cstring>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "moves/moves.h"
#include "search/search.h"

int CheckInput() { return poll_input ? InputPending() : 0; }

// The opponent played `move` while the program pondered: the predicted one
// turns the ponder search into the real search, any other stops it.
static void OpponentMoved(Move move) {
  if (move == ponder_move) {
    made_predicted_move = 1;
    pondering = 0;
    thinking = 1;
    opponent_end_time = static_cast<int>(GetTime(1));
    program_start_time = static_cast<int>(GetTime(time_type));
  } else {
    abort_search = 1;
  }
}

// "." : where the search stands.
static void ShowProgress(int ply) {
  printf("time:%s ", DisplayTime(static_cast<unsigned>(static_cast<int>(GetTime(time_type)) - start_time)));
  printf("nodes:%ld ", static_cast<long>(nodes_searched));
  printf("maxd:%ld\n", static_cast<long>(max_search_depth));
  int n = static_cast<int>(last[1] - first[1]);
  if (n > ROOT_LIST_SIZE) n = ROOT_LIST_SIZE;
  int left = 0;
  for (int i = 0; i < n; i++) left += !searched_this_root_move[i];
  printf("%d:%d/%d  ", 1, left, n);
  for (int p = 2; p <= ply && p < MAX_PLY; p++) {
    int size = 0, waiting = 0;
    if (first[p] && last[p] && last[p] >= first[p]) {
      size = static_cast<int>(last[p] - first[p]);
      for (Move* slot = first[p]; slot < last[p]; slot++) waiting += *slot != 0;
    }
    printf("%d:%d/%d  ", p, waiting, size);
    if (p % 8 == 0) printf("\n");
  }
  printf("\n");
  fflush(stdout);
}

// A command refused during the search leaves its arguments on its line;
// they are no commands or moves of their own ("annotate b 30" would run
// "b", the black command, under the search), so they go with it.
static void DropRestOfLine() {
  if (!BlankTest(stdin)) return;
  char rest[TOKEN_SIZE];
  ReadLine(stdin, rest, sizeof rest);
}

// Console and front-end input: one word at a time.
static void ConsoleInput(int ply) {
  do {
    // Step 2.1: the next word, acknowledged.
    if (ReadToken(stdin, input, TOKEN_SIZE) < 0) return;
    Print(1, "ok.\n");
    if (!std::strcmp(input, ".")) {
      // Step 2.2: the progress of the search.
      ShowProgress(ply);
    } else if (!std::strcmp(input, "?")) {
      // Step 2.3: move now.
      if (thinking) {
        time_abort = 1;
        abort_search = 1;
      }
    } else if (analyze_mode && OptionMatch("back", input)) {
      // "back" and its beginnings belong to the analysis loop, which takes
      // them before the commands: "b" would otherwise select the black
      // command and change the side to move under the analysis.
      abort_search = 1;
      analyze_move_read = 1;
    } else {
      // Step 2.4: any other command.
      int result = Option(input);
      if (result == 2) {
        if (thinking) {
          Print(0, "command not legal now.\n");
          DropRestOfLine();
        } else {
          abort_search = 1;
          analyze_move_read = 1;
        }
      } else if (result == 0) {
        if (analyze_mode) {
          abort_search = 1;
          analyze_move_read = 1;
        } else if (pondering) {
          Move move = InputMove(input, 0, !root_wtm, 1);
          if (move)
            OpponentMoved(move);
          else
            Print(0, "illegal move.\n");
        } else {
          Print(0, "unknown command/command not legal now.\n");
        }
      }
    }
    // A word that stopped the search stays in input for the driver.
  } while (!abort_search && CheckInput());
}

// Server input: whole lines, up to three of those waiting.
static void ServerInput() {
  for (int lines = 0; lines < 3; lines++) {
    if (lines > 0 && !CheckInput()) return;
    char line[81];
    if (ReadLine(input_stream, line, sizeof line) <= 0) return;
    if (log_file) fprintf(log_file, "%s\n", line);
    // "time 1234" reaches the interpreter as the one word "time=1234".
    if (std::strlen(line) > 4 && line[4] == ' ') line[4] = '=';
    snprintf(input, sizeof input, "%s", line);
    int result = Option(input);
    if (result == 2) {
      abort_search = 1;
    } else if (result == 0 && pondering) {
      Move move = InputMoveICS(input, 0, !root_wtm, 1);
      if (move)
        OpponentMoved(move);
      else
        printf("illegal move.\n");
    }
    if (abort_search) return;
  }
}

void Interrupt(int ply) {
  // Step 1: the search for a move to ponder simply gives way.
  if (puzzling) {
    abort_search = 1;
    return;
  }
  if (!ics)
    ConsoleInput(ply);
  else
    ServerInput();
}
