// The command interpreter: every token that might be a command comes here
// first.  Option() cuts the values carried in the word ("extension/check=0",
// "read=game.003"), finds the command the word selects in a fixed table and
// runs it.  The table order is the abbreviation rule: the first command a
// word begins wins, so "d" is display, "s" savegame and "w" whisper.
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "driver/command.h"
#include "driver/diagnostics.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "driver/tools.h"
#include "epd/epdglue.h"
#include "search/search.h"

int OptionMatch(const char* command, const char* typed) {
  if (std::strcmp(command, typed) == 0) return 1;
  if (typed[0] == 0) return 0;
  return std::strncmp(command, typed, std::strlen(typed)) == 0;
}

// Copies at most TOKEN_SIZE - 1 characters.
static void CopyToken(char* to, const char* from) {
  std::strncpy(to, from, TOKEN_SIZE - 1);
  to[TOKEN_SIZE - 1] = 0;
}

void OptionGet(char*& equals_value, char*& slash_value, char* rest, char* value, int& more) {
  more = 0;
  rest[0] = 0;
  char** carried = slash_value ? &slash_value : equals_value ? &equals_value : nullptr;
  if (!carried) {
    ReadInputToken(value, TOKEN_SIZE);
    return;
  }
  CopyToken(value, *carried);
  *carried = nullptr;
  // Several values can ride in one word separated by ';'; only the first is
  // used, the rest is handed back and ignored.
  if (char* semicolon = std::strchr(value, ';')) {
    *semicolon = 0;
    CopyToken(rest, semicolon + 1);
    more = 1;
  }
}

int Busy() { return thinking || pondering; }

void PredictionReset() {
  ponder_completed = 0;
  ponder_move = 0;
  pv[0].path_length = 0;
  pv[0].path_depth = 0;
}

// How a table entry is selected by the typed word.
enum class Selection { abbreviation, exact, not_by_ed };

struct Command {
  const char* word;
  int (*run)(OptionValues& values);
  Selection selection;
};

// Commands whose work is done elsewhere.  Those that use position[1] and up
// or the move list as scratch ("perf", "perft", "score", the piece tables of
// "display", "bench", and the book builder) would wreck a running search, so
// they wait for it like the commands that replace the position.
static int RunAnalyze(OptionValues&) { return Analyze(); }
static int RunAnnotate(OptionValues& values) { return Annotate(values.equals_value, values.slash_value); }
static int RunBench(OptionValues&) {
  if (Busy()) return 2;
  Bench();
  return 1;
}
// Building a book plays through its games on the position records.
static int RunBook(OptionValues&) {
  if (Busy()) return 2;
  BookUp("book.bin");
  return 1;
}
static int RunBooks(OptionValues&) {
  if (Busy()) return 2;
  BookUp("books.bin");
  return 1;
}
static int RunClock(OptionValues&) {
  ShowClock();
  return 1;
}
static int RunDisplay(OptionValues& values) {
  char piece[TOKEN_SIZE];
  OptionalArgument(values, piece);
  if (!piece[0]) {
    ShowBoard();
    return 1;
  }
  if (Busy()) return 2;
  OptionDisplayPieceTables(piece);
  return 1;
}
static int RunEdit(OptionValues&) {
  if (Busy()) return 2;
  Edit();
  // A new game from the position made: the game file names it first.
  RecordGameStart();
  TrimGameFile(GameLength());
  PredictionReset();
  return 1;
}
static int RunHelp(OptionValues&) { return Help(); }
static int RunInfo(OptionValues&) {
  ShowInfo();
  return 1;
}
static int RunPerf(OptionValues&) {
  if (Busy()) return 2;
  PerfCommand();
  return 1;
}
// perft and divide: a depth, then the count.
static int RunDepthCount(OptionValues& values, std::int64_t (*count)(int)) {
  if (Busy()) return 2;
  char depth[TOKEN_SIZE], rest[TOKEN_SIZE];
  int more;
  OptionGet(values.equals_value, values.slash_value, rest, depth, more);
  count(std::atoi(depth));
  return 1;
}
static int RunPerft(OptionValues& values) { return RunDepthCount(values, PerftCommand); }
static int RunDivide(OptionValues& values) { return RunDepthCount(values, DivideCommand); }
// A chess server's interface may interrupt the program while it thinks.
static int RunIcs(OptionValues& values) {
  signal(SIGINT, SIG_IGN);
  return OptionIcs(values);
}
static int RunScore(OptionValues&) {
  if (Busy()) return 2;
  OptionScore();
  return 1;
}

static constexpr Command commands[] = {
    {"alarm", OptionAlarm, Selection::abbreviation},
    {"analyze", RunAnalyze, Selection::abbreviation},
    {"annotate", RunAnnotate, Selection::abbreviation},
    {"ansi", OptionAnsi, Selection::abbreviation},
    {"black", OptionBlack, Selection::abbreviation},
    {"bench", RunBench, Selection::abbreviation},
    {"book", RunBook, Selection::exact},
    {"books", RunBooks, Selection::exact},
    {"clock", RunClock, Selection::abbreviation},
    {"display", RunDisplay, Selection::abbreviation},
    {"draw", OptionDraw, Selection::abbreviation},
    {"echo", OptionEcho, Selection::abbreviation},
    {"edit", RunEdit, Selection::not_by_ed},
    {"end", OptionEnd, Selection::abbreviation},
    {"quit", OptionEnd, Selection::abbreviation},
    {"exit", OptionExit, Selection::abbreviation},
    {"extension", OptionExtension, Selection::abbreviation},
    {"force", OptionForce, Selection::abbreviation},
    {"history", OptionHistory, Selection::abbreviation},
    {"hash", OptionHash, Selection::abbreviation},
    {"hashk", OptionHashk, Selection::abbreviation},
    {"hashp", OptionHashp, Selection::abbreviation},
    {"help", RunHelp, Selection::abbreviation},
    {"ics", RunIcs, Selection::abbreviation},
    {"input", OptionInput, Selection::abbreviation},
    {"info", RunInfo, Selection::abbreviation},
    {"kibitz", OptionKibitz, Selection::abbreviation},
    {"level", OptionLevel, Selection::abbreviation},
    {"log", OptionLog, Selection::abbreviation},
    {"name", OptionName, Selection::abbreviation},
    {"new", OptionNew, Selection::abbreviation},
    {"null", OptionNull, Selection::abbreviation},
    {"noise", OptionNoise, Selection::abbreviation},
    {"otime", OptionOtime, Selection::abbreviation},
    {"perf", RunPerf, Selection::abbreviation},
    {"perft", RunPerft, Selection::abbreviation},
    {"ponder", OptionPonder, Selection::abbreviation},
    {"savegame", OptionSavegame, Selection::abbreviation},
    {"reset", OptionReset, Selection::abbreviation},
    {"read", OptionRead, Selection::abbreviation},
    {"reada", OptionReada, Selection::abbreviation},
    {"resign", OptionResign, Selection::abbreviation},
    {"search", OptionSearch, Selection::abbreviation},
    {"setboard", OptionSetboard, Selection::abbreviation},
    {"score", RunScore, Selection::abbreviation},
    {"sd", OptionSd, Selection::abbreviation},
    {"show", OptionShow, Selection::abbreviation},
    {"st", OptionSt, Selection::abbreviation},
    {"test", OptionTest, Selection::abbreviation},
    {"time", OptionTime, Selection::abbreviation},
    {"trace", OptionTrace, Selection::abbreviation},
    {"verbose", OptionVerbose, Selection::abbreviation},
    {"whisper", OptionWhisper, Selection::abbreviation},
    {"white", OptionWhite, Selection::abbreviation},
    // The front ends' first words; typed in full only.
    {"xboard", OptionXboard, Selection::exact},
    {"uci", OptionUci, Selection::exact},
    // Commands added after the list above; typed in full only, so that no
    // abbreviation of the commands above changes.
    {"divide", RunDivide, Selection::exact},
    {"fen", OptionFen, Selection::exact},
    {"pgn", OptionPgn, Selection::exact},
    {"selective", OptionSelective, Selection::exact},
    {"tuned", OptionTuned, Selection::exact},
    {"multipv", OptionMultipv, Selection::exact},
};

int OptionCommandCount() { return static_cast<int>(std::size(commands)); }
const char* OptionCommandWord(int index) {
  return index >= 0 && index < OptionCommandCount() ? commands[index].word : nullptr;
}

static bool Selects(const Command& command, const char* word) {
  switch (command.selection) {
    case Selection::exact: return std::strcmp(command.word, word) == 0;
    case Selection::not_by_ed: return std::strcmp(word, "ed") != 0 && OptionMatch(command.word, word);
    case Selection::abbreviation: break;
  }
  return OptionMatch(command.word, word);
}

// The EPD commands take a fixed number of blank-separated words; they are
// gathered into one line for the bridge.
static int OptionEPD(const char* text) {
  if (Busy()) return 2;
  char line[8 * TOKEN_SIZE];
  std::snprintf(line, sizeof line, "%s", text);
  int count = EGCommandParmCount(text);
  for (int i = 1; i < count; i++) {
    char word[TOKEN_SIZE];
    if (ReadInputToken(word, sizeof word) < 0) break;
    std::size_t length = std::strlen(line);
    std::snprintf(line + length, sizeof line - length, " %s", word);
  }
  // epdpfga searches under the clock even when typed during an analysis
  // (as analysis it would wait for input that waits for it), and leaves the
  // last record it searched as the game position.
  const std::uint64_t key_before = position[0].hash_key;
  const int side_before = wtm;
  const int analysing = analyze_mode;
  analyze_mode = 0;
  EGCommand(line);
  analyze_mode = analysing;
  RecordSetUpGame(key_before, side_before);
  return 1;
}

// The entry of the command table the word selects, nullptr for none.
static const Command* SelectedCommand(const char* text) {
  char word[TOKEN_SIZE];
  CopyToken(word, text);
  for (char* cut = word; *cut; cut++)
    if (*cut == '=' || *cut == '/') *cut = 0;
  for (const Command& command : commands)
    if (Selects(command, word)) return &command;
  return nullptr;
}

int OptionEndsProgram(const char* text) {
  if (protocol_mode || EGCommandCheck(text)) return 0;
  const Command* command = SelectedCommand(text);
  return command && command->run == OptionEnd;
}

int OptionSearches(const char* text) {
  if (protocol_mode) return 0;
  if (EGCommandCheck(text)) {
    char word[TOKEN_SIZE];
    CopyToken(word, text);
    return std::strcmp(word, "epdpfga") == 0;
  }
  const Command* command = SelectedCommand(text);
  if (!command) return 0;
  return command->run == RunAnalyze || command->run == RunAnnotate || command->run == RunBench ||
         command->run == OptionTest;
}

int Option(const char* text) {
  // A front end's protocol reads its lines itself; a line typed while the
  // program searches reaches it through here.
  if (protocol_mode) return ProtocolCommand(text);
  // Step 1: the EPD commands are recognised before our own.
  if (EGCommandCheck(text)) return OptionEPD(text);
  // Step 2: cut the carried values out of a copy of the word: first at '=',
  // then what remains at '/'.
  char word[TOKEN_SIZE];
  CopyToken(word, text);
  OptionValues values{word, nullptr, nullptr};
  if (char* equals = std::strchr(word, '=')) {
    *equals = 0;
    values.equals_value = equals + 1;
  }
  if (char* slash = std::strchr(word, '/')) {
    *slash = 0;
    values.slash_value = slash + 1;
  }
  // Step 3: the first command the word selects.
  for (const Command& command : commands)
    if (Selects(command, word)) return command.run(values);
  return 0;
}
