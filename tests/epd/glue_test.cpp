// The epd commands of the command bridge, run as the command interpreter
// runs them: one line with the command word and its parameters.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "epd/epdglue.h"
#include "epd_support.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

using epdtest::ReadFile;
using epdtest::ScratchDir;
using epdtest::WriteFile;

// Runs body with stdout captured and returns the text it printed. GoogleTest allows one stdout
// capture at a time, so body must not itself call Output or RunCommand.
template <typename Body>
std::string Output(Body body) {
  ::testing::internal::CaptureStdout();
  body();
  // Pushes text still held in the C stdio buffer into the capture before it is read back.
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Runs one command line; returns what it printed, and its result in *result.
std::string RunCommand(const std::string& line, int* result = nullptr) {
  // Output returns only the printed text, so the value of EGCommand travels out of the lambda
  // through r, which is captured by reference.
  int r = 0;
  std::string out = Output([&]() { r = EGCommand(line.c_str()); });
  if (result != nullptr) *result = r;
  return out;
}

// Gives each test a scratch directory and a game at the initial position with White to move. The
// commands work on the engine's globals, so the board and the side to move are reset both before
// and after a test: a test may leave a position of its own behind without the next one seeing it.
class GlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs once per test and therefore many times in one process, so it has to stand repeated
    // calls.
    EGInit();
    ASSERT_TRUE(dir_.ok());
    // With log_file null for the length of the test, the engine has no log to write to; TearDown
    // puts the saved pointer back.
    saved_log_ = log_file;
    log_file = nullptr;
    InitializeChessBoard(&position[0]);
    wtm = 1;
  }
  void TearDown() override {
    log_file = saved_log_;
    InitializeChessBoard(&position[0]);
    wtm = 1;
  }
  std::string File(const char* name) const { return dir_.File(name); }
  ScratchDir dir_;
  FILE* saved_log_ = nullptr;
};

// The check looks at the first word alone: leading blanks are skipped and what follows the word is
// ignored, but the word must match in full and in lower case. The counts include the command word
// itself, so epdpfop with an opcode and two files has 4, and an unknown or empty name has 0. The
// count of epdnoop is 1 although it accepts further words.
TEST_F(GlueTest, CommandNamesAndCounts) {
  EXPECT_EQ(EGCommandCheck("epdhelp"), 1);
  EXPECT_EQ(EGCommandCheck("  epdpfga in.epd out.epd"), 1);
  EXPECT_EQ(EGCommandCheck("epdhel"), 0);
  EXPECT_EQ(EGCommandCheck("EPDHELP"), 0);
  EXPECT_EQ(EGCommandCheck("help"), 0);
  EXPECT_EQ(EGCommandCheck(""), 0);
  // clang-format off
  const std::pair<const char*, int> counts[] = {
      {"epdbfix", 3}, {"epdhelp", 1}, {"epdnoop", 1}, {"epdpfdn", 3}, {"epdpfdr", 3},
      {"epdpfga", 3}, {"epdpfop", 4}, {"epdscor", 2}, {"epdshow", 1}, {"epdtest", 1},
      {"epdfoo", 0},  {"", 0}};
  // clang-format on
  for (auto [name, count] : counts) EXPECT_EQ(EGCommandParmCount(name), count) << name;
}

// The text is compared as a whole, so adding, renaming or reordering a command changes this
// expectation. The commands are listed in alphabetical order.
TEST_F(GlueTest, HelpListsEveryCommand) {
  int result = 0;
  EXPECT_EQ(RunCommand("epdhelp", &result),
            "Available EPD glue command list\n"
            "-------------------------------\n"
            "epdbfix: Fix <file1> data for Bookup input <file2>\n"
            "epdhelp: Display EPD glue command descriptions\n"
            "epdnoop: No operation\n"
            "epdpfdn: Normalize EPD data from <file1> to <file2>\n"
            "epdpfdr: Repair EPD data from <file1> to <file2>\n"
            "epdpfga: Analyze EPD data from <file1> to <file2>\n"
            "epdpfop: Purge EPD <opcode> from <file1> to <file2>\n"
            "epdscor: Score benchmark EPD results from <file>\n"
            "epdshow: Show EPD four fields for the current position\n"
            "epdtest: EPD glue developer testing\n");
  EXPECT_EQ(result, 1);
}

// A known command that fails prints two lines, first its own complaint and then the general fault
// line with its name; an unknown or empty command prints a single line. The result is 0 in both
// cases. Two commands do not count their parameters: epdnoop succeeds with extra words, and
// epdtest fails with or without them.
TEST_F(GlueTest, FaultsAndUsageMessages) {
  struct Case {
    const char* line;
    const char* output;
    int result;
  };
  const Case cases[] = {
      {"epdfoo a b", "EG fault: can't locate valid EG command\n", 0},
      {"", "EG fault: can't locate valid EG command\n", 0},
      {"epdhelp x",
       "This command takes no parameters\nEG fault: a problem occurred during epdhelp processing\n", 0},
      {"epdshow x y",
       "This command takes no parameters\nEG fault: a problem occurred during epdshow processing\n", 0},
      {"epdscor",
       "This command takes one parameter\nEG fault: a problem occurred during epdscor processing\n", 0},
      {"epdpfdn a",
       "This command takes two parameters\nEG fault: a problem occurred during epdpfdn processing\n", 0},
      {"epdpfga a b c",
       "This command takes two parameters\nEG fault: a problem occurred during epdpfga processing\n", 0},
      {"epdpfop a b",
       "This command takes three parameters\n"
       "EG fault: a problem occurred during epdpfop processing\n",
       0},
      {"epdtest",
       "This command is not yet implemented\n"
       "EG fault: a problem occurred during epdtest processing\n",
       0},
      {"epdtest 1 2 3 4 5",
       "This command is not yet implemented\n"
       "EG fault: a problem occurred during epdtest processing\n",
       0},
      {"epdnoop", "", 1},
      {"epdnoop with words", "", 1},
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(RunCommand(c.line, &result), c.output) << c.line;
    EXPECT_EQ(result, c.result) << c.line;
  }
}

// epdbfix and epdpfga name the file that would not open, while the other file commands here give
// the general fault line alone. Where both files are bad, the message is about the input, which
// shows that the input is opened first.
TEST_F(GlueTest, FileCommandsReportUnopenableFiles) {
  const std::string missing = File("missing.epd");
  // The directory no/dir is never created, so opening this path for writing fails whatever the
  // rights of the user running the test.
  const std::string nowhere = File("no/dir/out.epd");
  const std::string in = File("in.epd");
  WriteFile(in, "8/8/8/8/8/8/8/K6k w - -\n");
  struct Case {
    std::string line;
    std::string output;
  };
  const Case cases[] = {
      {"epdbfix " + missing + " " + nowhere, "Can't open " + missing + " for reading\n" +
                                                 "EG fault: a problem occurred during epdbfix processing\n"},
      {"epdbfix " + in + " " + nowhere, "Can't open " + nowhere + " for writing\n" +
                                            "EG fault: a problem occurred during epdbfix processing\n"},
      {"epdpfga " + missing + " " + nowhere, "Can't open " + missing + " for reading\n" +
                                                 "EG fault: a problem occurred during epdpfga processing\n"},
      {"epdpfga " + in + " " + nowhere, "Can't open " + nowhere + " for writing\n" +
                                            "EG fault: a problem occurred during epdpfga processing\n"},
      {"epdpfdn " + missing + " " + File("o"), "EG fault: a problem occurred during epdpfdn processing\n"},
      {"epdpfdr " + in + " " + nowhere, "EG fault: a problem occurred during epdpfdr processing\n"},
      {"epdpfop id " + missing + " " + File("o"), "EG fault: a problem occurred during epdpfop processing\n"},
      {"epdscor " + missing, "EG fault: a problem occurred during epdscor processing\n"},
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(RunCommand(c.line, &result), c.output) << c.line;
    EXPECT_EQ(result, 0) << c.line;
  }
}

// Opening the output empties it: a command given one file for both would
// read nothing and report success over an emptied file.  It is refused
// whatever the path that leads to the file, and the file keeps every line.
TEST_F(GlueTest, OneFileIsNeverBothInputAndOutput) {
  const std::string in = File("in.epd");
  const std::string text = "4k3/8/8/8/8/8/8/4K2R w K - id x;\n8/8/8/8/8/8/8/K6k b - - id y;\n";
  WriteFile(in, text);
  // The hard link is a second name for the same file with no link to follow, so comparing path
  // text, even after resolving symbolic links, would not reveal it. The symbolic link and the ./
  // spelling cover the cases where only the text of the path differs.
  ASSERT_EQ(link(in.c_str(), File("hard.epd").c_str()), 0);
  ASSERT_EQ(symlink(in.c_str(), File("soft.epd").c_str()), 0);
  const std::string spellings[] = {in, File("./in.epd"), File("hard.epd"), File("soft.epd")};
  // The purge entry carries its opcode, so that for all five commands the two file names can
  // simply be appended.
  const char* const commands[] = {"epdbfix", "epdpfdn", "epdpfdr", "epdpfga", "epdpfop id"};
  for (const char* command : commands) {
    for (const std::string& out : spellings) {
      const std::string line = std::string(command) + " " + in + " " + out;
      // Each command word has seven characters; the cut turns "epdpfop id" into "epdpfop", the
      // name used in the fault line.
      const std::string word = std::string(command).substr(0, 7);
      int result = -1;
      EXPECT_EQ(RunCommand(line, &result), "Can't use " + out + " as both input and output\n" +
                                               "EG fault: a problem occurred during " + word +
                                               " processing\n")
          << line;
      EXPECT_EQ(result, 0) << line;
      // Checked after each command, since a refusal that came after the output was opened would
      // print the right message over an empty file.
      EXPECT_EQ(ReadFile(in), text) << line;
    }
  }
  // The file routines refuse on their own too.
  EXPECT_EQ(EPDNormalizeFile(in.c_str(), File("hard.epd").c_str()), 0);
  // The same path given twice is the plainest case; the calls around it use the hard and the
  // symbolic link. A refusal returns 0, as other failures do.
  EXPECT_EQ(EPDRepairFile(in.c_str(), in.c_str()), 0);
  EXPECT_EQ(EPDPurgeOpFile("id", in.c_str(), File("soft.epd").c_str()), 0);
  EXPECT_EQ(ReadFile(in), text);
  // A copy is another file.
  WriteFile(File("copy.epd"), text);
  // Equal contents do not make two files the same one: the copy is accepted as output and
  // overwritten. Both records lose their id and keep the bare position, without a trailing blank.
  int result = 0;
  EXPECT_EQ(RunCommand("epdpfop id " + in + " " + File("copy.epd"), &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(File("copy.epd")), "4k3/8/8/8/8/8/8/4K2R w K -\n8/8/8/8/8/8/8/K6k b - -\n");
}

TEST_F(GlueTest, NormaliseRepairAndPurgeFiles) {
  const std::string in = File("in.epd"), out = File("out.epd");
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  WriteFile(in, start + " id x; bm ng1f3 e2e4; c0 \"c\"; id y;\n");
  int result = 0;
  EXPECT_EQ(RunCommand("epdpfdn " + in + " " + out, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(out), start + " bm e2e4 ng1f3; c0 \"c\"; id x; id y;\n");
  EXPECT_EQ(RunCommand("epdpfdr " + in + " " + out, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(out), start + " bm Nf3 e4; c0 \"c\"; id x; id y;\n");
  EXPECT_EQ(RunCommand("epdpfop id " + in + " " + out, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(out), start + " bm e2e4 ng1f3; c0 \"c\"; id y;\n");
  // A bad line ends the command, and the output is as it was before it.
  WriteFile(in, start + " id x;\n" + start + " id \"open;\n" + start + " id z;\n");
  EXPECT_EQ(RunCommand("epdpfdn " + in + " " + out, &result),
            "EG fault: a problem occurred during epdpfdn processing\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(out), start + " bm e2e4 ng1f3; c0 \"c\"; id y;\n");
}

// Of the operations here, ce and pv survive, and they are written in opcode order although pv came
// first in the input. A record that has neither is not dropped: it is written as a bare position,
// so the output has as many records as the input.
TEST_F(GlueTest, BookupFixKeepsOnlyEvaluationAndVariation) {
  const std::string in = File("in.epd"), out = File("out.epd");
  WriteFile(in,
            "8/8/8/8/8/8/8/K6k w - - pv Kb2 Kg2; id x; ce 12; acn 5;\n"
            "8/8/8/8/8/8/8/K6k b - - id y;\n"
            "8/8/8/8/8/8/8/K6k b - - ce -3;\n");
  int result = 0;
  EXPECT_EQ(RunCommand("epdbfix " + in + " " + out, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFile(out),
            "8/8/8/8/8/8/8/K6k w - - ce 12; pv Kb2 Kg2;\n"
            "8/8/8/8/8/8/8/K6k b - -\n"
            "8/8/8/8/8/8/8/K6k b - - ce -3;\n");
}

TEST_F(GlueTest, ScoreReport) {
  const std::string in = File("in.epd");
  const std::string k = "8/8/8/8/8/8/8/K6k w - - ";
  // The first record is solved because its pv starts with the bm move. The second is unsolved
  // because it plays the move that am forbids. The third has no pv, so its pm move d4 is held
  // against the bm list, and it is solved. The fourth has no analysis data and is left out of the
  // total of 3.
  WriteFile(in, k + "acn 1000; acs 2; bm e4; pv e4 e5;\n" + k + "acn 600; acs 3; am e4; pv e4;\n" + k +
                    "acn 200; acs 5; bm e4 d4; pm d4;\n" + k + "bm e4;\n");
  int result = 0;
  // The divisions drop the fraction: 10 seconds over 3 records give 3, and 7 over 2 also give 3,
  // not 4. A frequency is summed nodes over summed seconds, not a mean of the single rates: 1800 /
  // 10 = 180 in total, 1200 / 7 = 171 for the solved records and 600 / 3 = 200 for the unsolved
  // one.
  EXPECT_EQ(RunCommand("epdscor " + in, &result),
            "total: 3\n"
            "total acn: 1800   mean total acn: 600\n"
            "total acs: 10   mean total acs: 3\n"
            "total mean node frequency: 180 Hz\n"
            "solve: 2\n"
            "solve acn: 1200   mean solve acn: 600\n"
            "solve acs: 7   mean solve acs: 3\n"
            "solve mean node frequency: 171 Hz\n"
            "unsol: 1\n"
            "unsol acn: 600   mean unsol acn: 600\n"
            "unsol acs: 3   mean unsol acs: 3\n"
            "unsol mean node frequency: 200 Hz\n");
  EXPECT_EQ(result, 1);
  // Without acs there are no acs lines and no frequencies.
  WriteFile(in, k + "acn 10; bm e4; pv e4;\n" + k + "acn 20; bm e4; pv d4;\n");
  EXPECT_EQ(RunCommand("epdscor " + in),
            "total: 2\n"
            "total acn: 30   mean total acn: 15\n"
            "solve: 1\n"
            "solve acn: 10   mean solve acn: 10\n"
            "unsol: 1\n"
            "unsol acn: 20   mean unsol acn: 20\n");
  // Nothing scored: only the total.
  WriteFile(in, k + "id x;\n");
  // An input with nothing to score is no failure: the result is 1, and the groups without records
  // print no lines, so no mean is taken over zero records.
  EXPECT_EQ(RunCommand("epdscor " + in, &result), "total: 0\n");
  EXPECT_EQ(result, 1);
}

TEST_F(GlueTest, ShowPrintsTheGamePosition) {
  EXPECT_EQ(RunCommand("epdshow"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
  // A game position with an en-passant square (the engine keeps one only
  // when a pawn could take there, or when a set-up names it).
  Output([]() { SetBoardFromText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"); });
  EXPECT_EQ(RunCommand("epdshow"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n");
  // Each side has lost a different right. The position text names no en-passant square, and the
  // command fills that field with a dash.
  Output([]() { SetBoardFromText("r3k3/8/8/8/8/8/8/4K2R w Kq"); });
  EXPECT_EQ(RunCommand("epdshow"), "r3k3/8/8/8/8/8/8/4K2R w Kq -\n");
  // After moves played on the game position.
  Output([]() { SetBoardFromText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"); });
  // InputMove reads the text against the current game position, so each move has to be played
  // before the next is read. The test flips wtm itself after each move. The last move, f5, passes
  // f6 beside the white pawn on e5, so the en-passant square is kept.
  for (const char* text : {"e4", "d5", "e5", "f5"}) {
    const Move move = InputMove(text, 0, wtm, 1);
    ASSERT_NE(move, 0u) << text;
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
  }
  EXPECT_EQ(RunCommand("epdshow"), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6\n");
}

TEST(GlueEvaluation, CentipawnsAndMates) {
  // clang-format off
  const std::pair<int, long> cases[] = {
      {1234, 123},      {-1234, -123},    {9, 0},          {-9, 0},        {0, 0},
      {64000, 6400},    {-64000, -6400},  {65534, 32766},  {65533, 32766}, {65532, 32764},
      {65531, 32764},   {64001, 31234},   {-65535, -32767}, {-65534, -32765}, {-65533, -32765},
      {-65532, -32763},
  };
  // clang-format on
  for (auto [value, ce] : cases) EXPECT_EQ(EGEvaluationToCE(value), ce) << value;
}

// Searches need the hash tables, a small fixed depth and no book.
class AnalysisTest : public GlueTest {
 protected:
  // The tables are allocated by the first test that needs them and stay for later ones; clearing
  // them for each test keeps the results of one search out of the next.
  void SetUp() override {
    GlueTest::SetUp();
    if (trans_ref_w == nullptr) {
      ASSERT_EQ(AllocateTranspositionTables(14), 1);
    }
    if (pawn_hash_table == nullptr) {
      ASSERT_EQ(AllocatePawnHash(12), 1);
    }
    if (king_hash_table == nullptr) {
      ASSERT_EQ(AllocateKingHash(12), 1);
    }
    InitializeHashTables();
    saved_depth_ = search_depth;
    // Saved although it is not changed here: the analysis is expected to leave do_ponder at 0, and
    // TearDown restores the earlier value.
    saved_ponder_ = do_ponder;
    saved_stdin_ = dup(0);
    const int null_input = open("/dev/null", O_RDONLY);  // nothing typed during the search
    // Descriptor 0 now reads from /dev/null, where a read meets end of file at once, so a search
    // that polls its input neither waits nor takes keys typed at the terminal. The real input
    // stays open as saved_stdin_.
    dup2(null_input, 0);
    close(null_input);
    search_depth = 5;
    book_file = nullptr;
    books_file = nullptr;
  }
  void TearDown() override {
    search_depth = saved_depth_;
    do_ponder = saved_ponder_;
    // Putting the real input back also closes the /dev/null that stood at descriptor 0. The spare
    // copy is closed afterwards, so that repeated tests do not use up descriptors.
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    thinking = 0;
    pondering = 0;
    // The base part runs last, the reverse of SetUp, and resets the board after the search state
    // has been cleared.
    GlueTest::TearDown();
  }
  int saved_depth_ = 0, saved_ponder_ = 0, saved_stdin_ = -1;
};

// The operations of an output record, or "" when it does not decode.
std::string Operation(const std::string& line, const char* opcode) {
  // The decoded record owns the operations looked up below, so their text is copied into a string
  // before the record is released. Several operands are joined with one blank, and a quoted string
  // comes back without its quotes. An absent opcode also gives "", so a test that expects ""
  // cannot tell it from a record that failed to decode.
  EpdRecord* epd = EPDDecode(line.c_str());
  if (epd == nullptr) return "";
  std::string text;
  if (const EopRecord* eop = EPDLocateEOP(epd, opcode))
    for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) {
      if (!text.empty()) text += ' ';
      text += eov->eov_text;
    }
  EPDReleaseEPD(epd);
  return text;
}

// The record comes with a bm and an id, which must survive, and with a pm that the search did not
// produce, which must go. The analysis adds acn, acs, ce and pv.
TEST_F(AnalysisTest, MateInTwoIsFoundAndWritten) {
  const std::string in = File("in.epd"), out = File("out.epd");
  // 1. Qd8+ Bxd8 2. Re8#.
  const std::string position = "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - -";
  WriteFile(in, position + " bm Qd8+; id \"mate in 2\"; pm Qb3;\n");
  int result = 0;
  RunCommand("epdpfga " + in + " " + out, &result);
  EXPECT_EQ(result, 1);
  const std::string line = ReadFile(out);
  ASSERT_FALSE(line.empty());
  // Searching backwards from index 0 can match only at the start, so this asks whether the line
  // begins with the position. The operations are written in opcode order, which puts acn first.
  EXPECT_EQ(line.rfind(position + " acn ", 0), 0u) << line;
  // The mate falls on the third ply: 32767 - 3 = 32764.
  EXPECT_EQ(Operation(line, "ce"), "32764") << line;
  EXPECT_EQ(Operation(line, "pm"), "") << line;
  EXPECT_EQ(Operation(line, "id"), "mate in 2") << line;
  EXPECT_EQ(Operation(line, "bm"), "Qd8+") << line;
  EXPECT_EQ(Operation(line, "pv"), "Qd8+ Bxd8 Re8#") << line;
  EXPECT_NE(Operation(line, "acn"), "");
  EXPECT_NE(Operation(line, "acs"), "");
  EXPECT_EQ(do_ponder, 0);
  // The engine's game position is the record's.
  EXPECT_EQ(RunCommand("epdshow"), position + "\n");
}

// The words are built as the engine encodes moves: castling is a king move of two files, and an
// en-passant capture names a pawn as taken although the target square is empty. The cases cover
// castling on both sides, en passant by either colour, a capturing promotion, and the check and
// mate marks.
TEST_F(GlueTest, EngineMovesAreSpelledInSan) {
  struct Case {
    const char* position;
    std::vector<Move> path;
    const char* pv;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
       {MakeMoveWord(E1, G1, king), MakeMoveWord(E8, C8, king), MakeMoveWord(A1, A7, rook)},
       "O-O O-O-O Ra7"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", {MakeMoveWord(E5, D6, pawn, pawn)}, "exd6"},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - -",
       {MakeMoveWord(E2, E4, pawn), MakeMoveWord(D4, E3, pawn, pawn), MakeMoveWord(E1, E2, king)},
       "e4 dxe3 Ke2"},
      {"3r2k1/4P3/8/8/8/8/8/4K3 w - -",
       {MakeMoveWord(E7, D8, pawn, rook, knight), MakeMoveWord(G8, F8, king), MakeMoveWord(D8, B7, knight)},
       "exd8=N Kf8 Nb7"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", {MakeMoveWord(A1, A8, rook)}, "Ra8+"},
      {"6k1/5ppp/8/8/8/8/1Q6/6K1 w - -", {MakeMoveWord(B2, B8, queen)}, "Qb8#"},
  };
  for (const Case& c : cases) {
    EpdRecord* epd = EPDDecode(c.position);
    ASSERT_NE(epd, nullptr);
    // Makes the record's position the toolkit's current one; EGVariation spells the moves from
    // there, since SAN depends on the position before each move.
    EPDRealize(epd);
    // Slot 0 is a filler: the moves start at index 1, and the length passed on counts the moves
    // without it.
    std::vector<std::uint32_t> path = {0};
    path.insert(path.end(), c.path.begin(), c.path.end());
    EopRecord* eop = EGVariation(path.data(), static_cast<int>(c.path.size()));
    EPDAppendEOP(epd, eop);
    EXPECT_EQ(EPDEncode(epd), std::string(c.position) + " pv " + c.pv + ";");
    EXPECT_EQ(EPDGenBasicCurrent(), c.position);  // the toolkit is back at the record
    EPDReleaseEPD(epd);
  }
}

TEST_F(AnalysisTest, TheEngineGetsOnlyRightsTheBoardBacks) {
  const std::string in = File("in.epd"), out = File("out.epd");
  // White claims castling rights without rooks and an en-passant square no
  // pawn has passed; the record is written back as it came, with results.
  const std::string position = "r3k2r/8/8/8/8/8/8/4K3 w KQkq d6";
  WriteFile(in, position + "\n");
  int result = 0;
  RunCommand("epdpfga " + in + " " + out, &result);
  EXPECT_EQ(result, 1);
  const std::string line = ReadFile(out);
  // The line still starts with KQkq and d6, so the correction made for the engine does not reach
  // the record.
  EXPECT_EQ(line.rfind(position + " acn ", 0), 0u) << line;
  EXPECT_NE(Operation(line, "pv"), "") << line;
  // White's rights are dropped because a1 and h1 hold no rook, and d6 because no black pawn stands
  // on d5. Black keeps kq, which its king and rooks back.
  EXPECT_EQ(RunCommand("epdshow"), "r3k2r/8/8/8/8/8/8/4K3 w kq -\n");
}

// A record the engine cannot search ends the command with the reason; what
// was analysed before it stays written.
TEST_F(AnalysisTest, UnsearchableRecordsSayWhy) {
  const std::string in = File("in.epd"), out = File("out.epd");
  const std::string good = "4k3/8/8/8/8/8/8/4K2R w K -";
  struct Case {
    const char* position;
    const char* reason;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/K7 w - -", "no black king"},
      {"8/8/8/8/8/8/8/k7 b - -", "no white king"},
      {"4k3/8/8/8/8/8/8/2K1K3 w - -", "more than one white king"},
      {"2k1k3/8/8/8/8/8/8/4K3 b - -", "more than one black king"},
      {"4k3/8/8/8/8/8/8/4K2P w - -", "white pawn on the first or last rank"},
      {"p3k3/8/8/8/8/8/8/4K3 w - -", "black pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 b - -", "black pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/4R3/4K3 w - -", "black is in check with white to move"},
      {"4k3/8/8/8/1b6/8/8/4K3 b - -", "white is in check with black to move"},
  };
  for (const Case& c : cases) {
    WriteFile(in, good + "\n" + c.position + " id \"bad\";\n" + good + "\n");
    WriteFile(out, "the old output\n");
    int result = 1;
    const std::string printed = RunCommand("epdpfga " + in + " " + out, &result);
    // The first record's search prints its own lines before.
    const std::string said = "\nCan't analyze line 2 of " + in + ": " + c.reason + "\n" +
                             "EG fault: a problem occurred during epdpfga processing\n";
    EXPECT_TRUE(printed.size() > said.size() &&
                printed.compare(printed.size() - said.size(), said.size(), said) == 0)
        << c.position << ": " << printed;
    EXPECT_EQ(result, 0) << c.position;
    // A run that fails writes nothing: the output is as it was.
    EXPECT_EQ(ReadFile(out), "the old output\n") << c.position;
  }
}

// The search plays a single legal move without searching; the analysis must
// still give the value of the position and the move.  Each single-move
// record follows records of other values, which must not leak into it.
TEST_F(AnalysisTest, ASingleLegalMoveIsAnalysedLikeAnyOther) {
  const std::string in = File("in.epd"), out = File("out.epd");
  const std::string mate_in_two = "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - -";
  // Black's only move is Kg8, and Ra8 mates.
  const std::string mated_in_one = "7k/8/6K1/8/8/8/8/R7 b - -";
  // Black, a queen and two pawns for a rook up, has only Kg8.
  const std::string winning = "q6k/1p4p1/8/8/8/8/8/2K4R b - -";
  const std::string checkmated = "7k/6Q1/6K1/8/8/8/8/8 b - -";
  // The order matters: the forced mate follows a won position once and a winning single move once,
  // and the winning record comes after a forced mate and after a checkmate. A value left over from
  // the record before would have the wrong sign.
  WriteFile(in, mate_in_two + "\n" + mated_in_one + "\n" + winning + "\n" + mated_in_one + "\n" + checkmated +
                    "\n" + winning + "\n");
  int result = 0;
  RunCommand("epdpfga " + in + " " + out, &result);
  EXPECT_EQ(result, 1);
  std::istringstream lines(ReadFile(out));
  std::vector<std::string> records;
  for (std::string line; std::getline(lines, line);) records.push_back(line);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(Operation(records[0], "ce"), "32764");
  for (int i : {1, 3}) {
    // Kg8 and Ra8 are two plies, so the value is -(32767 - 2) = -32765.
    EXPECT_EQ(Operation(records[i], "ce"), "-32765") << records[i];
    EXPECT_EQ(Operation(records[i], "pv"), "Kg8 Ra8#") << records[i];
  }
  for (int i : {2, 5}) {
    EXPECT_GT(std::stol(Operation(records[i], "ce")), 300) << records[i];
    EXPECT_EQ(Operation(records[i], "pv").rfind("Kg8 ", 0), 0u) << records[i];
    // For record 2 this compares a value with itself; the real check is record 5, which must give
    // the same value after a different predecessor.
    EXPECT_EQ(Operation(records[i], "ce"), Operation(records[2], "ce"));
  }
  // No move at all: mated, and an empty line.
  EXPECT_EQ(Operation(records[4], "ce"), "-32767") << records[4];
  EXPECT_EQ(Operation(records[4], "pv"), "") << records[4];
  // The game position is the last record's, as it came.
  EXPECT_EQ(RunCommand("epdshow"), winning + "\n");
  // Both kings can only step to and fro behind locked pawns: a draw.
  const std::string shuffle = "k2b4/p1pPp3/P1P1P3/8/8/p1p1p3/P1PpP3/K2B4 w - -";
  WriteFile(in, mate_in_two + "\n" + shuffle + "\n");
  RunCommand("epdpfga " + in + " " + out, &result);
  EXPECT_EQ(result, 1);
  // Everything after the first newline is the second record, the one with the locked pawns.
  const std::string drawn = ReadFile(out).substr(ReadFile(out).find('\n') + 1);
  EXPECT_EQ(Operation(drawn, "ce"), "0") << drawn;
  // After these four plies both kings are back where they started, so the line ends in a
  // repetition.
  EXPECT_EQ(Operation(drawn, "pv"), "Kb1 Kb8 Ka1 Ka8") << drawn;
}

}  // namespace
