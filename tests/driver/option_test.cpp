// The command interpreter: abbreviations, carried values, argument reading,
// the busy answer and the settings commands with their messages.
#include <climits>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/support.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace {

using OptionTest = DriverTest;

TEST(OptionMatch, ExactWordOrNonEmptyBeginning) {
  struct Case {
    const char* command;
    const char* typed;
    int selects;
  } cases[] = {
      {"display", "d", 1},     {"display", "display", 1}, {"display", "displays", 0},
      {"display", "", 0},      {"white", "whit", 1},      {"white", "wx", 0},
      {"extension", "ext", 1}, {"exit", "ext", 0},        {"", "", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OptionMatch(c.command, c.typed), c.selects) << c.command << " / " << c.typed;
}

TEST_F(OptionTest, OptionGetTakesSlashThenEqualsThenTheInput) {
  CommandInput typed("third fourth");
  char word[] = "extension/check=0";
  char* equals = std::strchr(word, '=');
  *equals++ = 0;
  char* slash = std::strchr(word, '/');
  *slash++ = 0;
  char value[TOKEN_SIZE], rest[TOKEN_SIZE];
  int more = 7;
  OptionGet(equals, slash, rest, value, more);
  EXPECT_STREQ(value, "check");
  EXPECT_EQ(slash, nullptr);
  EXPECT_EQ(more, 0);
  OptionGet(equals, slash, rest, value, more);
  EXPECT_STREQ(value, "0");
  EXPECT_EQ(equals, nullptr);
  OptionGet(equals, slash, rest, value, more);
  EXPECT_STREQ(value, "third");
  EXPECT_EQ(typed.Rest(), " fourth");
}

TEST_F(OptionTest, OptionGetCutsACarriedValueAtASemicolon) {
  char text[] = "bw;10-25";
  char* equals = text;
  char* slash = nullptr;
  char value[TOKEN_SIZE], rest[TOKEN_SIZE];
  int more = 0;
  OptionGet(equals, slash, rest, value, more);
  EXPECT_STREQ(value, "bw");
  EXPECT_STREQ(rest, "10-25");
  EXPECT_EQ(more, 1);
}

// "d" is display, "s" savegame, "h" history, "w" whisper: the first command
// of the table that the word begins wins.
TEST_F(OptionTest, AbbreviationsSelectTheEarliestCommand) {
  int result = 0;
  std::string board = RunOption("d", &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(board.find("       +---+---+---+---+---+---+---+---+\n"), std::string::npos);
  EXPECT_EQ(RunOption("s"), "[ human vs Pellik ]\n");
  EXPECT_EQ(RunOption("h"), "    white       black\n");
  {
    CommandInput typed("3\n");
    EXPECT_EQ(RunOption("w", &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(whisper, 3);
  }
  wtm = 0;
  force = 1;
  EXPECT_EQ(RunOption("whit", &result), "");
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(force, 0);
  EXPECT_EQ(RunOption("b"), "");
  EXPECT_EQ(wtm, 0);
}

TEST_F(OptionTest, WordsThatSelectNothingAreNoCommands) {
  // "ed" is kept from "edit" (it is a pawn capture in some notations); the
  // books must be named in full; moves are never commands.
  // Commands added after the table's first part are typed in full too.
  for (const char* word : {"ed", "boo", "e4", "d4", "Nf3", "exd5", "bxc3", "a3", "O-O", "quitx", "", "div",
                           "divid", "dividex", "fe", "xb", "uc"}) {
    int result = 9;
    EXPECT_EQ(RunOption(word, &result), "") << word;
    EXPECT_EQ(result, 0) << word;
  }
}

TEST_F(OptionTest, DivideAndFenTakeTheirValuesLikeTheOtherCommands) {
  int result = 0;
  std::string out = RunOption("divide=1", &result);
  EXPECT_EQ(result, 1);
  EXPECT_NE(out.find("\n20 moves, total leaves=20\n"), std::string::npos) << out;
  {
    CommandInput typed("2\n");
    out = RunOption("divide", &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find("\ne2e4   e4       20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n20 moves, total leaves=400\n"), std::string::npos) << out;
  }
  EXPECT_EQ(RunOption("fen", &result), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
  EXPECT_EQ(result, 1);
}

TEST_F(OptionTest, ExtensionValuesCarriedInTheWordOrTyped) {
  check_extensions = 1;
  int result = 0;
  EXPECT_EQ(RunOption("extension/check=0", &result), "check extensions disabled.\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(check_extensions, 0);
  {
    CommandInput typed("check 1\n");
    EXPECT_EQ(RunOption("extension"), "check extensions enabled.\n");
    EXPECT_EQ(check_extensions, 1);
  }
  {
    // Typed with blanks, "check=0" is one keyword, and no keyword at all.
    CommandInput typed("check=0\n");
    EXPECT_EQ(RunOption("ext"), "");
    EXPECT_EQ(check_extensions, 1);
  }
  EXPECT_EQ(RunOption("extension/qcheck=3"), "quiescence checks = 3.\n");
  EXPECT_EQ(quiescence_checks, 3);
  EXPECT_EQ(RunOption("extension/qcheck=0"), "quiescence check extensions disabled.\n");
  EXPECT_EQ(RunOption("extension/recapture=0"), "recapture extensions disabled.\n");
  EXPECT_EQ(recapture_extensions, 0);
}

// The next token of the command input.
std::string TextAfter(CommandInput&) {
  char next[TOKEN_SIZE];
  if (ReadInputToken(next, sizeof next) < 0) return "<end>";
  return next;
}

TEST_F(OptionTest, SettingsAndTheirMessages) {
  struct Case {
    const char* command;
    const char* output;
    const int* setting;
    int value;
  } cases[] = {
      {"sd=5", "search depth set to 5.\n", &search_depth, 5},
      {"st=10", "search time set to 10.\n", &search_time_limit, 10},
      {"noise=1000", "noise level set to 1000.\n", &noise_level, 1000},
      {"null=1", "null move reduces search by 1 ply(s).\n", &null_depth, 1},
      {"verbose=4", "verbosity set to 4.\n", &verbosity_level, 4},
      {"resign=7", "resignation threshold set to 7 pawns.\n", &resign, 7},
      {"resign=0", "resignations disabled.\n", &resign, 0},
      {"draw=500", "draw score set to   0.500 pawns.\n", &default_draw_score, 500},
      {"draw=-250", "draw score set to  -0.250 pawns.\n", &default_draw_score, -250},
      {"kibitz=2", "", &kibitz, 2},
      {"otime=12345", "", &tc_time_remaining_opponent, 123},
      {"trace=3", "trace=3\n", &trace_level, 3},
  };
  for (const Case& c : cases) {
    int result = 0;
    EXPECT_EQ(RunOption(c.command, &result), c.output) << c.command;
    EXPECT_EQ(result, 1) << c.command;
    EXPECT_EQ(*c.setting, c.value) << c.command;
    verbosity_level = 9;
  }
}

TEST_F(OptionTest, NumbersThatWouldBreakTheSearchAreClamped) {
  EXPECT_EQ(RunOption("sd=1000"), "search depth set to 60.\n");
  EXPECT_EQ(RunOption("sd=-3"), "search depth set to 0.\n");
  EXPECT_EQ(RunOption("null=-5"), "null move reduces search by 0 ply(s).\n");
  EXPECT_EQ(RunOption("otime=-500"), "");
  EXPECT_EQ(tc_time_remaining_opponent, 0);
}

// A value that is no number, or none at all, changes nothing: the usage line
// says what is wanted, and the word on the next line is left for what comes
// next.
TEST_F(OptionTest, SettingsWithoutANumberGiveTheUsageLine) {
  struct Case {
    const char* command;
    const char* typed;  // what follows the word: the rest of its line and the next line
    const char* output;
    int* setting;
    const char* next;  // the token left for what comes next
  } cases[] = {
      {"sd", " abc\ne4\n", "usage:  sd n\n", &search_depth, "e4"},
      {"sd", "\n5\n", "usage:  sd n\n", &search_depth, "5"},
      {"sd", "   \n5\n", "usage:  sd n\n", &search_depth, "5"},
      {"sd", " 5x\ne4\n", "usage:  sd n\n", &search_depth, "e4"},
      {"sd", "", "usage:  sd n\n", &search_depth, "<end>"},
      {"st", " 1.5\ne4\n", "usage:  st seconds\n", &search_time_limit, "e4"},
      {"noise", " many\ne4\n", "usage:  noise n\n", &noise_level, "e4"},
      {"null", "\ne4\n", "usage:  null n\n", &null_depth, "e4"},
      {"verbose", " loud\ne4\n", "usage:  verbose n\n", &verbosity_level, "e4"},
      {"resign", " x\ne4\n", "usage:  resign n   (pawns; 0 never resigns)\n", &resign, "e4"},
      {"draw", " even\ne4\n", "usage:  draw n   (thousandths of a pawn)\n", &default_draw_score, "e4"},
      {"kibitz", "\n3\n", "usage:  kibitz n\n", &kibitz, "3"},
      {"whisper", " -\ne4\n", "usage:  whisper n\n", &whisper, "e4"},
      {"otime", " soon\ne4\n", "usage:  otime centiseconds\n", &tc_time_remaining_opponent, "e4"},
      {"trace", " +\ne4\n", "usage:  trace n\n", &trace_level, "e4"},
      {"extension", " check\n0\n", "usage:  extension check|qcheck|recapture n\n", &check_extensions, "0"},
      {"extension", " qcheck x\ne4\n", "usage:  extension check|qcheck|recapture n\n", &quiescence_checks,
       "e4"},
      {"extension/recapture=no", "e4\n", "usage:  extension check|qcheck|recapture n\n",
       &recapture_extensions, "e4"},
      {"sd=", "e4\n", "usage:  sd n\n", &search_depth, "e4"},
  };
  for (const Case& c : cases) {
    int before = *c.setting = 3;
    CommandInput typed(c.typed);
    int result = 0;
    EXPECT_EQ(RunOption(c.command, &result), c.output) << c.command << c.typed;
    EXPECT_EQ(result, 1) << c.command << c.typed;
    EXPECT_EQ(*c.setting, before) << c.command << c.typed;
    EXPECT_EQ(TextAfter(typed), c.next) << c.command << c.typed;
  }
  // Typed on the same line the value is taken, blanks and all.
  CommandInput typed("  \t 7\ne4\n");
  EXPECT_EQ(RunOption("sd"), "search depth set to 7.\n");
  EXPECT_EQ(search_depth, 7);
  EXPECT_EQ(TextAfter(typed), "e4");
}

TEST_F(OptionTest, CommandsWithSeveralArgumentsTakeThemFromTheirOwnLine) {
  tc_moves = 40;
  {
    CommandInput typed(" 0 5\n3\n");
    EXPECT_EQ(RunOption("level"), "usage:  level moves minutes increment\n");
    EXPECT_EQ(TextAfter(typed), "3");
  }
  EXPECT_EQ(tc_moves, 40);
  {
    CommandInput typed("\n12\n");
    EXPECT_EQ(RunOption("hash"), "usage:  hash n   (2^n entries; 0 removes the table)\n");
  }
  {
    CommandInput typed("\non\n");
    EXPECT_EQ(RunOption("ponder"), "usage:  ponder on|off|move\n");
    EXPECT_EQ(TextAfter(typed), "on");
  }
  {
    // "time" at the end of its line resets the control, as a control not
    // understood does, and says so.
    CommandInput typed("\n40/5\n");
    EXPECT_EQ(RunOption("time"),
              "no time control given; the time control is set to:\n"
              "60 moves/1800 minutes primary time control\n"
              "60 moves/1800 minutes secondary time control\n"
              "usage:  time nmoves/ntime [nmoves/ntime] increment\n");
    EXPECT_EQ(TextAfter(typed), "40/5");
  }
}

TEST_F(OptionTest, Switches) {
  EXPECT_EQ(RunOption("alarm=off"), "");
  EXPECT_EQ(audible_alarm, 0);
  EXPECT_EQ(RunOption("alarm=on"), "");
  EXPECT_EQ(audible_alarm, 7);
  EXPECT_EQ(RunOption("alarm=maybe"), "usage:  alarm on|off\n");
  EXPECT_EQ(audible_alarm, 7);
  EXPECT_EQ(RunOption("ansi=off"), "");
  EXPECT_EQ(ansi, 0);
  EXPECT_EQ(RunOption("ansi=x"), "usage:  ansi on|off\n");
  EXPECT_EQ(ansi, 0);
  EXPECT_EQ(RunOption("ponder=off"), "pondering disabled.\n");
  EXPECT_EQ(do_ponder, 0);
  EXPECT_EQ(RunOption("ponder=on"), "pondering enabled.\n");
  EXPECT_EQ(do_ponder, 1);
  EXPECT_EQ(RunOption("selective=on"), "selective search on.\n");
  EXPECT_EQ(selective_search, 1);
  EXPECT_EQ(RunOption("selective=maybe"), "usage:  selective on|off\n");
  EXPECT_EQ(selective_search, 1);
  EXPECT_EQ(RunOption("selective=off"), "selective search off.\n");
  EXPECT_EQ(selective_search, 0);
  show_book = 0;
  EXPECT_EQ(RunOption("show=book"), "show book statistics\n");
  EXPECT_EQ(RunOption("show=book"), "don't show book statistics\n");
  EXPECT_EQ(RunOption("show=ext"), "show search extensions\n");
  EXPECT_EQ(show_extensions, 1);
  EXPECT_EQ(RunOption("show=xyz"), "");
}

TEST_F(OptionTest, TunedChoosesTheEvaluationWeights) {
  EXPECT_EQ(weights_in_force, WeightSet::design);
  EXPECT_EQ(RunOption("tuned=on"), "tuned evaluation weights on.\n");
  EXPECT_EQ(weights_in_force, WeightSet::tuned);
  EXPECT_EQ(RunOption("tuned=sometimes"), "usage:  tuned on|off\n");
  EXPECT_EQ(weights_in_force, WeightSet::tuned);
  EXPECT_EQ(RunOption("tuned"), "tuned evaluation weights on.\n");
  EXPECT_EQ(RunOption("tuned=off"), "tuned evaluation weights off.\n");
  EXPECT_EQ(weights_in_force, WeightSet::design);
}

// "multipv n" takes 1 to 32 lines; anything else leaves the setting, which
// "info" shows once it is more than one line.
TEST_F(OptionTest, MultipvSetsTheLinesOfAnAnalysis) {
  EXPECT_EQ(multipv_lines, 1);
  EXPECT_EQ(RunOption("multipv=3"), "analyze shows the best 3 lines.\n");
  EXPECT_EQ(multipv_lines, 3);
  for (const char* bad : {"multipv=0", "multipv=33", "multipv=-2", "multipv=x", "multipv=3x"}) {
    EXPECT_EQ(RunOption(bad), "usage:  multipv n   (1 to 32)\n") << bad;
    EXPECT_EQ(multipv_lines, 3) << bad;
  }
  EXPECT_NE(RunOption("info").find("\nanalyze shows the best 3 lines.\n"), std::string::npos);
  EXPECT_EQ(RunOption("multipv=32"), "analyze shows the best 32 lines.\n");
  EXPECT_EQ(RunOption("multipv=1"), "analyze shows the best line.\n");
  EXPECT_EQ(RunOption("info").find("analyze shows"), std::string::npos);
  // Not while a search runs: the analysis starts again with it.
  pondering = 1;
  EXPECT_EQ(Option("multipv=2"), 2);
  pondering = 0;
  EXPECT_EQ(multipv_lines, 1);
}

TEST_F(OptionTest, PonderAndSearchTakeMoves) {
  EXPECT_EQ(RunOption("ponder=e4"), "");
  EXPECT_EQ(ponder_move, MakeMoveWord(E2, E4, pawn));
  // A move of the side not to move is taken too (after the complaint about
  // it as a move of the side to move).
  RunOption("search=e5");
  EXPECT_EQ(search_move, MakeMoveWord(E7, E5, pawn));
  std::string out = RunOption("search=Ke2");
  EXPECT_NE(out.find("illegal move\n"), std::string::npos);
  EXPECT_EQ(search_move, 0u);
}

TEST_F(OptionTest, IcsModeQuietsTheProgram) {
  EXPECT_EQ(RunOption("ics"), "Chess\n");
  EXPECT_EQ(ics, 1);
  EXPECT_EQ(verbosity_level, 0);
  EXPECT_EQ(resign, 0);
  EXPECT_EQ(show_book, 0);
  // No message for the resignation threshold from a server.
  EXPECT_EQ(RunOption("resign=9"), "");
  EXPECT_EQ(resign, 9);
}

// While a search runs, commands that would pull the position or the tables
// from under it are refused and change nothing; settings take effect.
TEST_F(OptionTest, BusyCommandsWaitForTheSearch) {
  thinking = 1;
  int hash_size = hash_table_size;
  int result = 0;
  EXPECT_EQ(RunOption("hash=16", &result), "");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(hash_table_size, hash_size);
  // ("end" and "quit" do not wait: they end the program even now.)
  for (const char* busy :
       {"hashp=10",   "hashk=10",   "reset=1", "setboard", "edit",   "input=x",        "read=x",
        "force=e4",   "time=60/30", "perft=1", "perf",     "score",  "display=knight", "analyze",
        "annotate=w", "book",       "books",   "bench",    "test=x", "divide=1",       "pgn=x"}) {
    EXPECT_EQ(RunOption(busy, &result), "") << busy;
    EXPECT_EQ(result, 2) << busy;
  }
  EXPECT_EQ(RunOption("sd=5", &result), "search depth set to 5.\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(search_depth, 5);
  thinking = 0;
  // "ponder" and "search" wait only for a ponder search.
  pondering = 1;
  EXPECT_EQ(RunOption("ponder=off", &result), "");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(RunOption("search=e4", &result), "");
  EXPECT_EQ(result, 2);
  pondering = 0;
}

TEST_F(OptionTest, EchoShowsALineOfACommandFileOnly) {
  {
    CommandInput file(" remark for the log\nnext");
    EXPECT_EQ(RunOption("echo"), " remark for the log\n\n");
    EXPECT_EQ(file.Rest(), "next");
  }
  {
    // From the keyboard the line is read and dropped.
    StdinPipe keyboard;
    keyboard.Write(" typed\nnext\n");
    EXPECT_EQ(RunOption("echo"), "");
    char token[TOKEN_SIZE];
    ReadToken(stdin, token, sizeof token);
    EXPECT_STREQ(token, "next");
  }
}

TEST_F(OptionTest, ExitClosesTheCommandFile) {
  FILE* file = std::tmpfile();
  input_stream = file;
  int result = 0;
  EXPECT_EQ(RunOption("exit", &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(input_stream, stdin);
}

TEST_F(OptionTest, NameLooksTheHandleUpInLowerCase) {
  StdinPipe keyboard;
  keyboard.Write("DeepNoodle\n");
  book_random = 0;
  kibitz = 0;
  EXPECT_EQ(RunOption("name"), "Pellik 8.22 vs DeepNoodle\nplaying a computer!\n");
  EXPECT_STREQ(opponents_name, "deepnoodle");
  EXPECT_EQ(book_random, 2);
  EXPECT_EQ(book_absolute_lower_bound, 2);
  EXPECT_EQ(kibitz, 4);
  keyboard.Write("GrandPatzer\n");
  EXPECT_EQ(RunOption("name"), "Pellik 8.22 vs GrandPatzer\nplaying a GM!\n");
  EXPECT_EQ(resign_count, 6);
  EXPECT_EQ(kibitz, 0);
  keyboard.Write("somebody\n");
  EXPECT_EQ(RunOption("name"), "Pellik 8.22 vs somebody\n");
}

TEST_F(OptionTest, OnlyListedHandlesAreTreatedApart) {
  // The lists hold invented handles only: the programs the match scripts
  // play against, and handles that only look like listed ones, are treated
  // as anybody's.
  StdinPipe keyboard;
  for (const char* name :
       {"stockfish", "fairymax", "phalanx", "sjeng", "hoichess", "gnuchess", "glaurung", "toga2",
        "ethereal-chess", "deepnoodles", "grandpatze", "tactical", "brass-rook"}) {
    keyboard.Write(std::string(name) + "\n");
    EXPECT_EQ(RunOption("name"), std::string("Pellik 8.22 vs ") + name + "\n") << name;
  }
}

TEST_F(OptionTest, HashSizesAndTheirMessages) {
  EXPECT_EQ(RunOption("hash=15"), "hash table memory = 147456 64-bit words.\n");
  EXPECT_EQ(hash_table_size, 32768);
  EXPECT_EQ(log_hash_table_size, 15);
  EXPECT_EQ(hash_mask, Mask(128 - 15));
  ASSERT_NE(trans_ref_w, nullptr);
  EXPECT_EQ(RunOption("hashp=10"), "pawn hash table memory = 1536 64-bit words.\n");
  EXPECT_EQ(pawn_hash_table_size, 1024);
  EXPECT_EQ(RunOption("hashk=10"), "king hash table memory = 1024 64-bit words.\n");
  EXPECT_EQ(king_hash_table_size, 1024);
  EXPECT_EQ(RunOption("hash=0"), "hash table memory = 16384 64-bit words.\n");
  EXPECT_EQ(trans_ref_w, nullptr);
  EXPECT_EQ(hash_table_size, 0);
  // Back to the start-up sizes.
  RunOption("hash=14");
  RunOption("hashp=12");
  RunOption("hashk=12");
  EXPECT_EQ(hash_table_size, 16384);
}

TEST_F(OptionTest, HashSizesTheMachineCannotGiveAreRefused) {
  RunOption("hash=14");
  int size = hash_table_size;
  struct Case {
    const char* command;
    const char* output;
  } cases[] = {
      {"hash=-1", "usage:  hash n   (2^n entries; 0 removes the table)\n"},
      {"hash=", "usage:  hash n   (2^n entries; 0 removes the table)\n"},
      {"hash=abc", "usage:  hash n   (2^n entries; 0 removes the table)\n"},
      {"hash=12x", "usage:  hash n   (2^n entries; 0 removes the table)\n"},
      {"hashk=-2", "usage:  hashk n   (2^n entries; 0 removes the table)\n"},
      {"hash=99", "not enough memory for a table of 2^99 entries.\n"},
      {"hash=31", "not enough memory for a table of 2^31 entries.\n"},
      {"hashp=40", "not enough memory for a table of 2^40 entries.\n"},
      {"hash=99999999999999999999", "not enough memory for a table of 2^99999999999999999999 entries.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunOption(c.command), c.output) << c.command;
  EXPECT_EQ(hash_table_size, size);
  EXPECT_NE(trans_ref_w, nullptr);
}

// The control examples: what is announced and what the clock then holds.
TEST_F(OptionTest, TimeControls) {
  tc_operator_time = 0;
  EXPECT_EQ(RunOption("time=40/120/sd/30/5"),
            "40 moves/120 minutes primary time control\n"
            "game/30 minutes secondary time control\n"
            "increment 5 seconds.\n");
  EXPECT_EQ(tc_time, 7200);
  EXPECT_EQ(tc_secondary_time, 1800);
  EXPECT_EQ(tc_secondary_moves, 1000);
  EXPECT_EQ(tc_sudden_death, 2);
  EXPECT_EQ(tc_simple_average_time, 5);

  EXPECT_EQ(RunOption("time=60/30/sd/30"),
            "60 moves/30 minutes primary time control\n"
            "game/30 minutes secondary time control\n");
  EXPECT_EQ(tc_time, 1800);
  EXPECT_EQ(tc_moves_remaining, 60);
  EXPECT_EQ(tc_time_remaining, 1800);
  EXPECT_EQ(tc_simple_average_time, 30);

  EXPECT_EQ(RunOption("time=40/1:30"),
            "40 moves/90 minutes primary time control\n"
            "40 moves/90 minutes secondary time control\n");
  EXPECT_EQ(tc_time, 5400);

  EXPECT_EQ(RunOption("time=sd/5"), " game/5 minutes primary time control\n");
  EXPECT_EQ(tc_sudden_death, 1);
  EXPECT_EQ(tc_moves, 1000);

  EXPECT_EQ(RunOption("time=cpu"), "using cpu time\n");
  EXPECT_EQ(time_type, 0);
  EXPECT_EQ(RunOption("time=elapsed"), "using elapsed time\n");
  EXPECT_EQ(time_type, 1);
}

TEST_F(OptionTest, TimeArgumentsThatAreNoControlGiveTheUsageLine) {
  const char* standard =
      "60 moves/1800 minutes primary time control\n"
      "60 moves/1800 minutes secondary time control\n"
      "usage:  time nmoves/ntime [nmoves/ntime] increment\n";
  for (const char* command :
       {"time=xyz", "time=60", "time=40/120/30", "time=0/30", "time=-5/30", "time=40/x",
        "time=40/30/20/10/5/1", "time=/", "time=40/99999999999", "time=off", "time=-1"}) {
    // The control is reset, and the program says why.
    std::string said = std::string("\"") + (std::strchr(command, '=') + 1) +
                       "\" is not understood; the time control is set to:\n";
    EXPECT_EQ(RunOption(command), said + standard) << command;
    EXPECT_EQ(tc_moves, 60) << command;
    EXPECT_EQ(tc_time, 108000) << command;
    EXPECT_EQ(tc_simple_average_time, 1800) << command;
  }
}

TEST_F(OptionTest, ServerClockReports) {
  ics = 1;
  EXPECT_EQ(RunOption("time=12345"), "");
  EXPECT_EQ(tc_time_remaining, 123);
}

// The console's and a server's controls are timed in whole seconds, by the
// formulas of the clock: a thirtieth of the rest in sudden death, the
// average (here below a second, so the tenth every budget has at least) in a
// control of moves; a server's hundredths are cut to whole seconds.
TEST_F(OptionTest, ConsoleAndServerClocksKeepWholeSeconds) {
  move_number = 30;
  last_move_in_book = 0;
  struct Case {
    int server;
    const char* level;
    const char* time;  // the server's clock report, or none
    int tenths;        // the planned time
  } cases[] = {
      {1, "40 0:20 0\n", "time=2000", 1},  // 20 s for 40 moves: no whole second a move
      {0, "40 0:20 0\n", nullptr, 1},      // typed at the console, the same
      {1, "40 0:10 0\n", "time=950", 1},   // 9.5 s for 40 moves: 9 s
      {0, "40 5 0\n", nullptr, 70},        // 300 s for 40 moves: 7 whole seconds
      {1, "40 5 0\n", "time=30000", 70},   // the same clock from a server
      {1, "0 5 0\n", "time=29999", 99},    // sudden death: 299 s / 3 tenths
      {0, "0 1 0\n", nullptr, 20},         // one minute: 60 s / 3 tenths
      {0, "0 16 0\n", nullptr, 320},       // sixteen minutes: 960 s / 3 tenths
  };
  for (const Case& c : cases) {
    ics = 0;
    {
      CommandInput typed(c.level);
      RunOption("level");
    }
    ics = c.server;
    if (c.time) RunOption(c.time);
    TimeSet(1);
    EXPECT_EQ(time_limit, c.tenths) << c.level << " " << (c.time ? c.time : "");
    EXPECT_EQ(time_limit, time_limit_ms / 100);
  }
  ics = 0;
  // Moves of 2.0 and 1.9 seconds cost two seconds and one: a minute of
  // sudden death leaves 57 seconds.
  RunOption("time=sd/1");
  TimeSet(1);
  EXPECT_EQ(time_limit, 20);
  TimeAdjust(20);
  TimeAdjust(19);
  EXPECT_EQ(tc_time_remaining, 57);
  EXPECT_EQ(tc_time_remaining_ms, -1);
}

TEST_F(OptionTest, LevelInTheInterfacesForm) {
  {
    CommandInput typed("0 5 3\n");
    EXPECT_EQ(RunOption("level"), " game/5 minutes primary time control\nincrement 3 seconds.\n");
  }
  EXPECT_EQ(tc_time, 300);
  EXPECT_EQ(tc_time_remaining, 300);
  EXPECT_EQ(tc_sudden_death, 1);
  EXPECT_EQ(tc_moves_remaining, 1000);
  EXPECT_EQ(tc_increment, 3);
  {
    // After a sudden-death control a control in moves is one again.
    CommandInput typed("40 5 0\n");
    EXPECT_EQ(RunOption("level"),
              "40 moves/5 minutes primary time control\n40 moves/5 minutes secondary time control\n");
  }
  EXPECT_EQ(tc_sudden_death, 0);
  EXPECT_EQ(tc_moves_remaining, 40);
  EXPECT_EQ(tc_simple_average_time, 300 / 40);
  {
    CommandInput typed("40 -5 0\n");
    EXPECT_EQ(RunOption("level"), "usage:  level moves minutes increment\n");
  }
  EXPECT_EQ(tc_moves, 40);
  {
    // A base of seconds is announced as it was set.
    CommandInput typed("40 0:30 0\n");
    EXPECT_EQ(RunOption("level"),
              "40 moves/30 seconds primary time control\n40 moves/30 seconds secondary time control\n");
  }
  EXPECT_EQ(tc_time, 30);
  {
    CommandInput typed("0 2:15 1\n");
    EXPECT_EQ(RunOption("level"), " game/2 minutes 15 seconds primary time control\nincrement 1 seconds.\n");
  }
  EXPECT_EQ(tc_time, 135);
}

}  // namespace
