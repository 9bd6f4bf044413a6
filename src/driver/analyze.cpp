// Analysis and annotation.  "analyze" searches the game position without
// end while the user enters moves, takes them back or gives commands;
// "annotate" replays the recorded game and searches before the moves of the
// chosen side, so that the search output annotates the game.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "driver/tools.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Half-moves played in the game so far: the index of the game-file slot of
// the half-move about to be played.
int HalfMovesPlayed() { return 2 * move_number - wtm - 1; }

// Writes a move into its 10-character slot of the game file.
void WriteGameSlot(int half_move, const char* text) { WriteGameMove(half_move, text, 0); }

// Reads the move recorded in a slot of the game file; 0 when the file holds
// nothing there.
int ReadGameSlot(int half_move, char* text, int size) { return ReadGameMove(half_move, text, size); }

// "back [n]" in analysis mode: takes n half-moves back (1 without a count)
// and replays the game up to there.  The count follows on the same line of
// the keyboard, where "back" itself was typed.
void AnalyzeBack() {
  int n = 1;
  if (BlankTest(stdin)) {
    char count[TOKEN_SIZE];
    n = ReadToken(stdin, count, sizeof count) > 0 ? std::atoi(count) : 0;
  }
  // There is nothing before the first move to go back to.
  if (n > HalfMovesPlayed()) n = HalfMovesPlayed();
  if (n <= 0) return;
  for (int i = 0; i < n; i++) {
    if (wtm) move_number--;
    wtm = !wtm;
  }
  // The command word carries its value, as Option reads it.
  char command[TOKEN_SIZE];
  snprintf(command, sizeof command, "reset=%d", move_number);
  Option(command);
}

// The verbosity the user set, while the searches of several lines run
// without their own reports.
int lines_verbosity = 0;

// One of the best lines of a depth: "depth:rank", time, value and moves,
// laid out as the search's own lines, eight moves a row.
void ShowLine(const SearchReport& report) {
  static char text[2048];
  ProtocolLineText(report, 1, text, sizeof text);
  const int searching_verbosity = verbosity_level;
  verbosity_level = lines_verbosity;
  Print(3, "               %2i:%-2d%s%s   ", report.depth, report.multipv,
        DisplayTime(static_cast<unsigned>(report.elapsed / 100)), DisplayEvaluation(report.value));
  int moves = 0;
  for (char* word = std::strtok(text, " "); word; word = std::strtok(nullptr, " ")) {
    if (moves > 0 && moves % 8 == 0) Print(3, "\n%37s", "");
    Print(3, " %s", word);
    moves++;
  }
  Print(3, "\n");
  verbosity_level = searching_verbosity;
}

// Step 2.1 with several lines: the search deepens a depth at a time, each
// line a search of its own with the moves of the better lines left out,
// and every depth shows its lines best first.  The searches themselves say
// nothing; input stops them as it stops the one search of a single line.
void AnalyzeLines() {
  Print(2, "              depth   time   value    variation (%d lines)\n", multipv_lines);
  DeepenLimits limits;
  limits.max_depth = search_depth;
  limits.lines = multipv_lines;
  limits.each = ShowLine;
  SearchReport report;
  lines_verbosity = verbosity_level;
  verbosity_level = std::min(verbosity_level, 0);
  ProtocolDeepen(report, limits);
  verbosity_level = lines_verbosity;
}

// The colours and range of "annotate", as the text typed gives them.
void AnnotateRange(const char* range, int& from_move, int& to_move) {
  if (std::strchr(range, '-')) {
    std::sscanf(range, "%d-%d", &from_move, &to_move);
  } else {
    std::sscanf(range, "%d", &from_move);
    to_move = move_number;
  }
}

}  // namespace

int Analyze() {
  if (thinking || pondering) return 2;
  // "analyze" typed during analysis: the loop is already running.
  if (analyze_mode) return 1;
  // Step 1: no ponder guess; analysis begins.
  ponder_completed = 0;
  ponder_move = 0;
  analyze_mode = 1;
  puts("Analyze Mode: type \"exit\" to terminate.");
  for (;;) {
    // Step 2.1: search until something is typed (or a depth limit set by the
    // user ends the search).  Once standard input has ended nothing can stop
    // a search without a depth limit, nor follow it: the analysis is over.
    if (!search_depth && !InputPending() && InputAtEnd()) break;
    pv[0].path_length = 0;
    pv[0].path_depth = 0;
    analyze_move_read = 0;
    pondering = 1;
    position[1] = position[0];
    if (multipv_lines > 1)
      AnalyzeLines();
    else
      Iterate(wtm, 1);
    pondering = 0;
    // Step 2.2: the prompt.
    printf(wtm ? "analyze.White(%d): " : "analyze.Black(%d): ", move_number);
    fflush(stdout);
    // Step 2.3: the word that ended the search, or the next one typed.
    int from_poller = analyze_move_read;
    if (!from_poller && ReadToken(stdin, input, TOKEN_SIZE) < 0) break;
    // Step 2.4: a move, "back", "exit" or a command.
    if (!std::isalpha(static_cast<unsigned char>(input[0]))) continue;
    if (!std::strcmp(input, "exit")) break;
    Move move = InputMove(input, 0, wtm, 1);
    if (move) {
      char text[TOKEN_SIZE];
      snprintf(text, sizeof text, "%s", OutputMove(&move, 0, wtm));
      WriteGameSlot(HalfMovesPlayed(), text);
      // After an interrupted search the move stands on a line of its own.
      if (from_poller) puts(text);
      MakeMoveRoot(move, wtm);
      // Step 2.6: the other side is to move in the new position.
      wtm = !wtm;
      if (wtm) move_number++;
    } else if (OptionMatch("back", input)) {
      AnalyzeBack();
    } else if (Option(input) != 1) {
      puts("illegal move.");
    }
    // Step 2.5: the position, changed or not, is analysed again.
  }
  // Step 3: analysis ends.
  analyze_mode = 0;
  puts("analyze complete.");
  return 1;
}

int Annotate(char*& equals_value, char*& slash_value) {
  // Step 1: not while a search is running.
  if (thinking || pondering) return 2;
  // Step 2: the colours.
  char colours[TOKEN_SIZE];
  char rest[TOKEN_SIZE];
  char range[TOKEN_SIZE];
  int more = 0;
  OptionGet(equals_value, slash_value, rest, colours, more);
  // Step 3: by default the whole game.
  int from_move = 1;
  int to_move = move_number;
  // Step 4: a range after a ';' in the command word.
  if (more) {
    int ignored = 0;
    OptionGet(equals_value, slash_value, rest, range, ignored);
    AnnotateRange(range, from_move, to_move);
  }
  // Step 5: a range as the next word on the line.
  if (equals_value) {
    from_move = 1;
    to_move = move_number;
  } else if (InputBlankTest()) {
    if (ReadInputToken(range, sizeof range) > 0) AnnotateRange(range, from_move, to_move);
  }
  // Lines typed meanwhile wait for the annotation to finish.
  int batch = batch_run;
  batch_run = 1;
  AnnotateGame(colours, from_move, to_move);
  batch_run = batch;
  return 1;
}

void AnnotateGame(const char* colours, int from_move, int to_move) {
  // The record ends with the half-move before the game position; slots
  // beyond it may hold an older, longer line and are not part of this game.
  int recorded = HalfMovesPlayed();
  // Without a game file there is no record to replay, and the game position
  // is kept.
  if (!history_file) return;
  bool white = std::strchr(colours, 'w') != nullptr;
  bool black = std::strchr(colours, 'b') != nullptr;
  // Step 7: replay from the initial position.
  ponder_completed = 0;
  ponder_move = 0;
  pv[0].path_length = 0;
  pv[0].path_depth = 0;
  SetGameStartPosition();
  // Step 8: search and play the recorded moves one by one.
  for (;;) {
    // Step 8.1: the end of the recorded game ends the annotation quietly.
    int half_move = HalfMovesPlayed();
    if (half_move >= recorded) break;
    // Step 8.2: the search that annotates this move.
    if (move_number >= from_move && ((!wtm && black) || (wtm && white))) {
      pv[0].path_depth = 0;
      thinking = 1;
      position[1] = position[0];
      Iterate(wtm, 1);
      thinking = 0;
      // The end of the input ends the annotation after this search.
      if (stopped_by_end_of_input) {
        printf("annotation stopped at the end of input.\n");
        break;
      }
    }
    // Step 8.3: the move played in the game.
    char text[TOKEN_SIZE];
    if (!ReadGameSlot(half_move, text, sizeof text)) break;
    Move move = InputMove(text, 0, wtm, 1);
    if (!move) {
      printf("illegal move (%s) from history, aborting\n", text);
      break;
    }
    // Steps 8.4 and 8.5: show the move and play it.
    printf(wtm ? "White(%d): %s\n" : "Black(%d): %s\n", move_number, text);
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
    if (wtm) move_number++;
    // Step 8.6: stop after the last move of the range.
    if (move_number > to_move) break;
  }
  // The game goes on from where the replay stopped, as after "reset": the
  // record ends there, and the moves beyond are kept for a reset forward.
  const int reached = HalfMovesPlayed();
  if (reached < recorded) {
    KeepLaterLine(reached, recorded);
    TrimGameFile(reached);
  }
}
