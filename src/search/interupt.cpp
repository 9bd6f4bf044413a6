// Input that arrives while the program searches.
#include <cstdio>
#include <cstring>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "moves/moves.h"
#include "search/search.h"

int CheckInput() {
  if (!poll_input) return 0;
  int waiting = InputPending();
  if (waiting || !InputAtEnd()) return waiting;
  // The input has ended, so nothing typed can end or follow this search
  // any more: the program ends as "quit" ends it, once the search is over.
  // Work given before anything was typed (a command file or a command on
  // the command line, the input empty from the start) runs to its end.
  if ((batch_run || input_stream != stdin) && !InputTyped()) return 0;
  if (batch_run || input_stream != stdin) {
    // A command that runs to completion, or the commands of a file that a
    // typed command opened: the search stops now, and the command (the file)
    // stops after it with what it has completed.
    stopped_by_end_of_input = 1;
    if (thinking || batch_run) time_abort = 1;
    abort_search = 1;
    return 0;
  }
  // A search on the program's own time stops now and its move is played; a
  // search that waits for input (pondering, analysis, the search for a move
  // to ponder) simply stops.
  if (thinking && !pondering && !analyze_mode) time_abort = 1;
  abort_search = 1;
  return 0;
}

// The opponent played `move` while the program pondered: the predicted one
// turns the ponder search into the real search, any other stops it.
// The word of the predicted move, for the driver's echo of it.
static char predicted_word[TOKEN_SIZE];

static void OpponentMoved(Move move) {
  if (move == ponder_move) {
    snprintf(predicted_word, sizeof predicted_word, "%.*s", TOKEN_SIZE - 1, input);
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

// A command that cannot run while the program thinks on its own time is put
// aside with the rest of its line ("annotate b 30" would otherwise run "b",
// the black command, under the search) and runs once the search is over.
static void HoldRestOfLine(const char* word) {
  char rest[8 * TOKEN_SIZE], line[9 * TOKEN_SIZE];
  if (ReadLine(stdin, rest, sizeof rest) < 0) rest[0] = 0;
  snprintf(line, sizeof line, "%.*s%s", TOKEN_SIZE - 1, word, rest);
  HoldLine(line);
}

// A line put aside that would start searches of its own is not run when the
// program is about to end; it says so.
static int DropsSearch(const char* line) {
  char word[TOKEN_SIZE];
  int length = 0;
  while (line[length] && line[length] != ' ' && line[length] != '\t' && length < TOKEN_SIZE - 1) {
    word[length] = line[length];
    length++;
  }
  word[length] = 0;
  if (!OptionSearches(word)) return 0;
  Print(0, "%s dropped: the program ends.\n", word);
  return 1;
}

// "go" and "move" belong to the turn cycle: typed while the program
// ponders, they end the ponder search and the cycle takes them.
static bool StartsTheProgram(const char* word) {
  return !std::strcmp(word, "go") || !std::strcmp(word, "move");
}

// While a command that runs to completion searches, the lines typed wait
// for it; "?" and "." at the front of the input are the exceptions.
static void BatchInput(int ply) {
  char word[TOKEN_SIZE];
  while (InputPending() && PeekToken(word, sizeof word) > 0) {
    if (std::strcmp(word, ".") != 0 && std::strcmp(word, "?") != 0) return;
    ReadToken(stdin, word, sizeof word);
    Print(1, "ok.\n");
    if (word[0] == '.') {
      if (progress_request)
        progress_request();
      else
        ShowProgress(ply);
    } else {
      time_abort = 1;
      abort_search = 1;
      return;
    }
  }
}

// Console and front-end input: one word at a time.
static void ConsoleInput(int ply) {
  do {
    // Step 2.1: the next word, acknowledged.
    if (ReadToken(stdin, input, TOKEN_SIZE) < 0) return;
    Print(1, "ok.\n");
    if (!std::strcmp(input, ".")) {
      // Step 2.2: the progress of the search.
      if (progress_request)
        progress_request();
      else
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
    } else if (thinking && HeldLinesWaiting() && OptionEndsProgram(input)) {
      // "quit" after lines put aside: the search stops and its move is
      // played, then those lines run in order, and the program ends.
      DropHeldLines(DropsSearch);
      HoldRestOfLine(input);
      time_abort = 1;
      abort_search = 1;
    } else {
      // Step 2.4: any other command.  "quit" and "end" end the program here
      // and now.
      int result = Option(input);
      if (result == 2) {
        if (thinking) {
          Print(0, "command not legal now.\n");
          HoldRestOfLine(input);
        } else {
          abort_search = 1;
          analyze_move_read = 1;
        }
      } else if (result == 0) {
        if (analyze_mode) {
          abort_search = 1;
          analyze_move_read = 1;
        } else if (pondering && StartsTheProgram(input)) {
          abort_search = 1;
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
    // A word that stopped the search stays in input for the driver; any
    // other word is spent, so that a search that ends later for another
    // reason (the end of the input) leaves nothing to be taken for a move.
    if (!abort_search) snprintf(input, TOKEN_SIZE, "%s", made_predicted_move ? predicted_word : "");
  } while (!abort_search && CheckInput());
}

// One server line through the interpreter: its first word is the command,
// the rest of the line holds the command's arguments.
static int ServerCommand(const char* word, const char* rest) {
  char arguments[96];
  snprintf(arguments, sizeof arguments, "%s\n", rest);
  FILE* stream = fmemopen(arguments, std::strlen(arguments), "r");
  input_stream = stream ? stream : stdin;
  int result = Option(word);
  // A command may have finished with the stream itself ("exit").
  if (stream && input_stream == stream) fclose(stream);
  input_stream = stdin;
  return result;
}

// Server input: whole lines, up to three of those waiting.
static void ServerInput() {
  for (int lines = 0; lines < 3; lines++) {
    if (lines > 0 && !CheckInput()) return;
    char line[81];
    if (ReadLine(stdin, line, sizeof line) <= 0) return;
    if (log_file) fprintf(log_file, "%s\n", line);
    char whole[81];
    snprintf(whole, sizeof whole, "%s", line);
    // "time 1234" reaches the interpreter as the one word "time=1234".
    if (std::strlen(line) > 4 && line[4] == ' ') line[4] = '=';
    char* rest = line;
    while (*rest && *rest != ' ' && *rest != '\t') rest++;
    if (*rest) *rest++ = 0;
    snprintf(input, sizeof input, "%s", line);
    int result = ServerCommand(line, rest);
    if (result == 2) {
      abort_search = 1;
      if (thinking) {
        // The whole line runs once the program has moved.
        HoldLine(whole);
      } else {
        // The driver runs the word; its arguments wait for it.
        if (*rest) HoldLine(rest);
        analyze_move_read = 1;
      }
    } else if (result == 0 && analyze_mode) {
      abort_search = 1;
      analyze_move_read = 1;
    } else if (result == 0 && pondering && StartsTheProgram(input)) {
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
  // Step 1: the search for a move to ponder simply gives way, unless a
  // front end reads what comes.
  if (puzzling && !puzzle_reads_input) {
    abort_search = 1;
    return;
  }
  // Step 2: a command file's lines wait for their turn; what is typed now
  // takes its arguments from where it was typed.
  if (batch_run) {
    BatchInput(ply);
    return;
  }
  FILE* commands = input_stream;
  input_stream = stdin;
  if (!ics)
    ConsoleInput(ply);
  else
    ServerInput();
  if (input_stream == stdin) input_stream = commands;
}
