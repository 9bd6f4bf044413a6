// Commands that change one setting: switches, report levels, search limits,
// the side to move, and the few that end the program or move the command
// input.  Settings that the search merely reads may change while it runs;
// the ones that replace what a running search uses answer "busy" (2).
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "common/arguments.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/records.h"
#include "driver/tools.h"
#include "epd/epdglue.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

int SettingArgument(OptionValues& values, char* value) {
  if (values.equals_value || values.slash_value) {
    char rest[TOKEN_SIZE];
    int more;
    OptionGet(values.equals_value, values.slash_value, rest, value, more);
    return 1;
  }
  return ReadLineArgument(value, TOKEN_SIZE) >= 0;
}

void OptionalArgument(OptionValues& values, char* value) {
  value[0] = 0;
  if (values.slash_value || values.equals_value) {
    char rest[TOKEN_SIZE];
    int more;
    OptionGet(values.equals_value, values.slash_value, rest, value, more);
  } else if (InputBlankTest()) {
    ReadInputToken(value, TOKEN_SIZE);
  }
}

int NumberSetting(OptionValues& values, const char* usage, int* number) {
  char value[TOKEN_SIZE];
  if (SettingArgument(values, value) && WholeNumber(value, number)) return 1;
  printf("usage:  %s\n", usage);
  return 0;
}

static void WordArgument(OptionValues& values, char* value) { SettingArgument(values, value); }

// An "on"/"off" switch: 1 or 0, -1 for anything else.
static int OnOff(const char* value) {
  if (std::strcmp(value, "on") == 0) return 1;
  if (std::strcmp(value, "off") == 0) return 0;
  return -1;
}

int OptionAlarm(OptionValues& values) {
  char value[TOKEN_SIZE];
  WordArgument(values, value);
  int on = OnOff(value);
  if (on < 0)
    puts("usage:  alarm on|off");
  else
    audible_alarm = on ? 7 : 0;
  return 1;
}

int OptionAnsi(OptionValues& values) {
  char value[TOKEN_SIZE];
  WordArgument(values, value);
  int on = OnOff(value);
  if (on < 0)
    puts("usage:  ansi on|off");
  else
    ansi = on;
  return 1;
}

// The evaluation's values: the design's, or those fitted to game results.
// The search in progress keeps the values it began with.
int OptionTuned(OptionValues& values) {
  char value[TOKEN_SIZE];
  OptionalArgument(values, value);
  int on = OnOff(value);
  if (on < 0 && value[0]) {
    puts("usage:  tuned on|off");
    return 1;
  }
  if (on >= 0) {
    if (Busy()) return 2;
    weights_in_force = on ? WeightSet::tuned : WeightSet::design;
  }
  Print(0, weights_in_force == WeightSet::tuned ? "tuned evaluation weights on.\n"
                                                : "tuned evaluation weights off.\n");
  return 1;
}

int OptionWhite(OptionValues&) {
  // Changing the side to move under a running search would corrupt it.
  if (Busy()) return 2;
  PredictionReset();
  SetSideToMove(1);
  force = 0;
  return 1;
}

int OptionBlack(OptionValues&) {
  // Changing the side to move under a running search would corrupt it.
  if (Busy()) return 2;
  PredictionReset();
  SetSideToMove(0);
  force = 0;
  return 1;
}

int OptionDraw(OptionValues& values) {
  // Beyond a mate score a draw value would make no sense to the search.
  int score;
  if (!NumberSetting(values, "draw n   (thousandths of a pawn)", &score)) return 1;
  default_draw_score = std::clamp(score, -60000, 60000);
  printf("draw score set to %7.3f pawns.\n", default_draw_score * 0.001);
  return 1;
}

// A command file can put remarks on the screen and into the log.  A remark
// carried in the word ("echo=text", from the command line) is the whole
// remark; nothing is then read.
int OptionEcho(OptionValues& values) {
  char line[TOKEN_SIZE];
  if (values.equals_value || values.slash_value) return 1;
  if (ReadInputLine(line, TOKEN_SIZE - 1) < 0) return 1;
  if (input_stream != stdin) Print(0, "%s\n\n", line);
  return 1;
}

// Also typed while the program searches, thinks on the opponent's time or
// analyses: the program ends at once.  Every move played is in the game
// file already, so "c" continues the game.
int OptionEnd(OptionValues&) {
  if (book_file) fclose(book_file);
  if (books_file) fclose(books_file);
  book_file = books_file = nullptr;
  if (history_file) fclose(history_file);
  history_file = nullptr;
  EGTerm();
  Print(0, "execution complete.\n");
  fflush(stdout);
  std::exit(0);
}

int OptionExit(OptionValues&) {
  if (analyze_mode) return 0;
  if (input_stream != stdin) fclose(input_stream);
  input_stream = stdin;
  return 1;
}

int OptionExtension(OptionValues& values) {
  char keyword[TOKEN_SIZE];
  WordArgument(values, keyword);
  static constexpr const char* usage = "extension check|qcheck|recapture n";
  int value;
  if (OptionMatch("check", keyword)) {
    if (!NumberSetting(values, usage, &value)) return 1;
    check_extensions = value;
    Print(0, check_extensions ? "check extensions enabled.\n" : "check extensions disabled.\n");
  } else if (OptionMatch("qcheck", keyword)) {
    if (!NumberSetting(values, usage, &value)) return 1;
    quiescence_checks = value;
    if (quiescence_checks)
      Print(0, "quiescence checks = %d.\n", quiescence_checks);
    else
      Print(0, "quiescence check extensions disabled.\n");
  } else if (OptionMatch("recapture", keyword)) {
    if (!NumberSetting(values, usage, &value)) return 1;
    recapture_extensions = value;
    Print(0, recapture_extensions ? "recapture extensions enabled.\n" : "recapture extensions disabled.\n");
  }
  return 1;
}

int OptionIcs(OptionValues&) {
  puts("Chess");
  ics = 1;
  verbosity_level = 0;
  show_book = 0;
  resign = 0;
  return 1;
}

int OptionKibitz(OptionValues& values) {
  NumberSetting(values, "kibitz n", &kibitz);
  return 1;
}

int OptionWhisper(OptionValues& values) {
  NumberSetting(values, "whisper n", &whisper);
  return 1;
}

int OptionNoise(OptionValues& values) {
  if (!NumberSetting(values, "noise n", &noise_level)) return 1;
  Print(0, "noise level set to %d.\n", noise_level);
  return 1;
}

int OptionNull(OptionValues& values) {
  // A negative reduction would make a null move search deeper than the
  // move it replaces, and the search would never end.
  int depth;
  if (!NumberSetting(values, "null n", &depth)) return 1;
  null_depth = std::clamp(depth, 0, 10);
  Print(0, "null move reduces search by %d ply(s).\n", null_depth);
  return 1;
}

// The server reports the opponent's clock in centiseconds.
int OptionOtime(OptionValues& values) {
  int centiseconds;
  if (!NumberSetting(values, "otime centiseconds", &centiseconds)) return 1;
  tc_time_remaining_opponent = std::max(centiseconds, 0) / 100;
  if (log_file)
    fprintf(log_file, "time remaining: %s (opponent).\n",
            DisplayTime(static_cast<unsigned>(tc_time_remaining_opponent) * 10));
  return 1;
}

int OptionPonder(OptionValues& values) {
  if (pondering) return 2;
  char value[TOKEN_SIZE];
  WordArgument(values, value);
  int on = OnOff(value);
  if (on == 1) {
    do_ponder = 1;
    Print(0, "pondering enabled.\n");
  } else if (on == 0) {
    do_ponder = 0;
    Print(0, "pondering disabled.\n");
  } else if (!value[0]) {
    puts("usage:  ponder on|off|move");
  } else {
    ponder_move = InputMove(value, 0, wtm, 0);
  }
  return 1;
}

// "selective on|off": the selective search (reductions and pruning beyond
// the full-width search) or the full-width search alone; without a word the
// setting is shown.  The search reads it at every node, so it changes only
// between searches.
int OptionSelective(OptionValues& values) {
  char value[TOKEN_SIZE];
  OptionalArgument(values, value);
  int on = OnOff(value);
  if (on < 0 && value[0]) {
    puts("usage:  selective on|off");
    return 1;
  }
  if (on >= 0) {
    if (Busy()) return 2;
    selective_search = on;
  }
  Print(0, selective_search ? "selective search on.\n" : "selective search off.\n");
  return 1;
}

// "multipv n": the analysis shows the n best lines; without a number the
// setting is shown.  Typed during an analysis it starts the analysis again,
// with the lines asked for.
int OptionMultipv(OptionValues& values) {
  if (Busy()) return 2;
  char value[TOKEN_SIZE];
  OptionalArgument(values, value);
  int lines = 0;
  if (value[0] && (!WholeNumber(value, &lines) || lines < 1 || lines > MOST_LINES)) {
    printf("usage:  multipv n   (1 to %d)\n", MOST_LINES);
    return 1;
  }
  if (lines) multipv_lines = lines;
  if (multipv_lines == 1)
    Print(0, "analyze shows the best line.\n");
  else
    Print(0, "analyze shows the best %d lines.\n", multipv_lines);
  return 1;
}

int OptionResign(OptionValues& values) {
  int pawns;
  if (!NumberSetting(values, "resign n   (pawns; 0 never resigns)", &pawns)) return 1;
  resign = std::clamp(pawns, 0, 1000);
  if (!ics) {
    if (resign)
      Print(0, "resignation threshold set to %d pawns.\n", resign);
    else
      Print(0, "resignations disabled.\n");
  }
  return 1;
}

int OptionSearch(OptionValues& values) {
  if (pondering) return 2;
  char value[TOKEN_SIZE];
  WordArgument(values, value);
  search_move = InputMove(value, 0, wtm, 0);
  if (!search_move) search_move = InputMove(value, 0, !wtm, 0);
  if (!search_move) puts("illegal move");
  return 1;
}

int OptionSetboard(OptionValues&) {
  if (Busy()) return 2;
  BoardCounters counters;
  if (SetBoard(&counters)) {
    ForgetSearchMemory();
    // The counters of a full description: the fifty-move count (which the
    // fifty-move rule needs only up to 100) and the move number.  The
    // repetition history before the position is empty.
    if (counters.halfmoves >= 0) {
      position[0].rule_50_moves = static_cast<std::int8_t>(std::min(counters.halfmoves, 100));
      if (!wtm) repetition_list[0] = 0;
    }
    if (counters.move_number >= 0) move_number = std::clamp(counters.move_number, 1, 99999);
    // A new game from this position: the game file names it first.
    RecordGameStart(counters.halfmoves >= 0 ? counters.halfmoves : 0);
    TrimGameFile(GameLength());
  }
  PredictionReset();
  over = 0;
  return 1;
}

int OptionSd(OptionValues& values) {
  // The search never iterates beyond 60 plies.
  int depth;
  if (!NumberSetting(values, "sd n", &depth)) return 1;
  search_depth = std::clamp(depth, 0, 60);
  Print(0, "search depth set to %d.\n", search_depth);
  return 1;
}

int OptionShow(OptionValues& values) {
  char value[TOKEN_SIZE];
  WordArgument(values, value);
  if (OptionMatch("book", value)) {
    show_book = !show_book;
    Print(0, show_book ? "show book statistics\n" : "don't show book statistics\n");
  }
  if (OptionMatch("extensions", value)) {
    show_extensions = !show_extensions;
    Print(0, show_extensions ? "show search extensions\n" : "don't show search extensions\n");
  }
  return 1;
}

int OptionSt(OptionValues& values) {
  // Ten days is plenty, and ten times it still fits the clock's tenths.
  int seconds;
  if (!NumberSetting(values, "st seconds", &seconds)) return 1;
  search_time_limit = std::clamp(seconds, 0, 864000);
  search_time_limit_ms = -1;
  Print(0, "search time set to %d.\n", search_time_limit);
  return 1;
}

int OptionTest(OptionValues& values) {
  if (Busy()) return 2;
  char name[TOKEN_SIZE];
  WordArgument(values, name);
  if (IsOwnRecord(name)) {
    RefuseOwnRecord(name);
    return 1;
  }
  FILE* suite = OpenTextFile(name);
  if (!suite) {
    if (errno != EISDIR && errno != ENODEV) puts("file does not exist.");
    return 1;
  }
  // The suite replaces the command input; a command file that was being read
  // is finished with.
  if (input_stream != stdin) fclose(input_stream);
  input_stream = suite;
  const std::uint64_t key_before = position[0].hash_key;
  const int side_before = wtm;
  Test();
  if (input_stream == suite) fclose(suite);
  input_stream = stdin;
  // The suite's last position is the game position now, and so the start of
  // the game in its record.
  RecordSetUpGame(key_before, side_before);
  PredictionReset();
  return 1;
}

int OptionTrace(OptionValues& values) {
  int level;
  if (!NumberSetting(values, "trace n", &level)) return 1;
  trace_level = std::clamp(level, 0, MAX_PLY);
  printf("trace=%d\n", trace_level);
  return 1;
}

int OptionVerbose(OptionValues& values) {
  if (!NumberSetting(values, "verbose n", &verbosity_level)) return 1;
  Print(0, "verbosity set to %d.\n", verbosity_level);
  return 1;
}
