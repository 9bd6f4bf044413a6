// The board editor.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "book/book.h"
#include "commands/support.h"
#include "common/game.h"
#include "common/output.h"
#include "driver/tools.h"
#include "search/search.h"

namespace {

// Feeds words to Edit() and checks the position, game counters, messages and log it leaves behind.
// RunEdit puts the words on the command input, runs the editor and returns its output; a test then
// reads position[0] and globals such as wtm and move_number. Words act in order: "#" clears the
// board, "white", "black" and "c" set the colour of the pieces that follow, and "." or "end"
// leaves. Without "#" the pieces go onto the position already there, which is the starting array
// unless the test has set another.
class EditTest : public CommandTest {};

// Runs the editor on `words` and returns what it printed.
std::string RunEdit(const std::string& words) {
  // The input must be in place before Edit() runs and last until it returns, because the editor
  // takes its words from the command input and not from an argument.
  CommandInput in(words);
  return Output([] { Edit(); });
}

TEST_F(EditTest, KingsAndRooksGiveCastlingRights) {
  std::string out = RunEdit("# Ke1 Ra1 Rh1 c Ke8 .\n");
  EXPECT_EQ(out, "");
  const BoardState& p = position[0];
  EXPECT_EQ(p.board[E1], king);
  EXPECT_EQ(p.board[A1], rook);
  EXPECT_EQ(p.board[H1], rook);
  EXPECT_EQ(p.board[E8], -king);
  // Counting shows that "#" removed the whole starting array; the four squares above could be
  // right with other men still standing elsewhere.
  int pieces = 0;
  for (int sq = 0; sq < 64; sq++) pieces += p.board[sq] != 0;
  EXPECT_EQ(pieces, 4);
  // The a-file rook counts 2 and the h-file rook 1, so Ke1 with both gives 3. Black has a king on
  // e8 but no rook, hence 0.
  EXPECT_EQ(p.w_castle, 3);
  EXPECT_EQ(p.b_castle, 0);
  EXPECT_EQ(p.white_king, E1);
  EXPECT_EQ(p.black_king, E8);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(move_number, 1);
  EXPECT_EQ(PositionConsistent(p, 1), 1);
}

TEST_F(EditTest, CastlingRightsByStartingSquares) {
  struct Case {
    const char* words;
    int w_castle, b_castle;
  };
  const Case cases[] = {
      {"# Ke1 Ra1 black Ke8 Rh8 .", 2, 1},
      {"# Ke1 Rh1 black Ke8 Ra8 Rh8 .", 1, 3},
      {"# Kf1 Ra1 Rh1 black Kd8 Ra8 Rh8 .", 0, 0},
      {"# Ke1 Ra2 Rh2 black Ke8 Ra7 .", 0, 0},
      // A rook of the wrong colour in the corner is no right.
      {"# Ke1 Rh8 black Ke8 Rh1 .", 0, 0},
  };
  // The cases can share one position because each begins with "#", and each edit leaves White to
  // move, so the first pieces of the next case are White's again.
  for (const Case& c : cases) {
    RunEdit(c.words);
    EXPECT_EQ(position[0].w_castle, c.w_castle) << c.words;
    EXPECT_EQ(position[0].b_castle, c.b_castle) << c.words;
  }
}

TEST_F(EditTest, EditingTheStartingArrayGivesTheStartingPosition) {
  RunEdit(
      "# white Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2\n"
      "black ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7\n"
      "end\n");
  // The braces zero the record first, so a member that InitializeChessBoard left alone would still
  // have a known value to compare.
  BoardState expected{};
  InitializeChessBoard(&expected);
  const BoardState& p = position[0];
  // clang-format off
  const BitBoard sets[][2] = {
      {p.w_pawn, expected.w_pawn},           {p.w_knight, expected.w_knight},
      {p.w_bishop, expected.w_bishop},       {p.w_rook, expected.w_rook},
      {p.w_queen, expected.w_queen},         {p.w_king, expected.w_king},
      {p.w_occupied, expected.w_occupied},   {p.b_pawn, expected.b_pawn},
      {p.b_knight, expected.b_knight},       {p.b_bishop, expected.b_bishop},
      {p.b_rook, expected.b_rook},           {p.b_queen, expected.b_queen},
      {p.b_king, expected.b_king},           {p.b_occupied, expected.b_occupied},
      {p.occupied_rl90, expected.occupied_rl90}, {p.occupied_rl45, expected.occupied_rl45},
      {p.occupied_rr45, expected.occupied_rr45}, {p.hash_key, expected.hash_key},
      {p.pawn_hash_key, expected.pawn_hash_key}, {p.rooks_queens, expected.rooks_queens},
      {p.bishops_queens, expected.bishops_queens}, {p.enpassant_target, expected.enpassant_target},
  };
  // clang-format on
  for (std::size_t i = 0; i < std::size(sets); i++) EXPECT_EQ(sets[i][0], sets[i][1]) << "field " << i;
  EXPECT_EQ(std::memcmp(p.board, expected.board, sizeof p.board), 0);
  EXPECT_EQ(p.material_evaluation, expected.material_evaluation);
  EXPECT_EQ(p.w_castle, expected.w_castle);
  EXPECT_EQ(p.b_castle, expected.b_castle);
  EXPECT_EQ(p.white_pieces, expected.white_pieces);
  EXPECT_EQ(p.black_pieces, expected.black_pieces);
  EXPECT_EQ(p.white_pawns, expected.white_pawns);
  EXPECT_EQ(p.black_pawns, expected.black_pawns);
  EXPECT_EQ(p.white_king, expected.white_king);
  EXPECT_EQ(p.black_king, expected.black_king);
  EXPECT_EQ(p.rule_50_moves, expected.rule_50_moves);
}

TEST_F(EditTest, LetterCaseDoesNotChooseTheColour) {
  // A colour word stays in force until the next one: "qa1" after "white" is a white queen despite
  // its small letter, and "Qh8" is still black because of the "black" before qh1.
  RunEdit("# Qe8 white qa1 black qh1 Qh8 .");
  EXPECT_EQ(position[0].board[E8], queen);  // White was to move on entry
  EXPECT_EQ(position[0].board[A1], queen);
  EXPECT_EQ(position[0].board[H1], -queen);
  EXPECT_EQ(position[0].board[H8], -queen);
}

TEST_F(EditTest, PlacingStartsInTheColourToMove) {
  wtm = 0;
  // With Black to move, Qd5 places a black queen without any colour word; "c" then flips to White
  // for Nd4.
  RunEdit("Qd5 c Nd4 .");
  EXPECT_EQ(position[0].board[D5], -queen);
  EXPECT_EQ(position[0].board[D4], knight);
  EXPECT_EQ(wtm, 1);  // White is to move after every edit
}

TEST_F(EditTest, XEmptiesASquareInEitherColour) {
  RunEdit("xe2 black Xd7 xd1 .");
  EXPECT_EQ(position[0].board[E2], 0);
  EXPECT_EQ(position[0].board[D7], 0);
  EXPECT_EQ(position[0].board[D1], 0);
  EXPECT_EQ(position[0].white_pawns, 7);
  EXPECT_EQ(position[0].black_pawns, 7);
  // Pawns are kept out of this total: the pawn on e2 went too, yet only the queen's 9 comes off,
  // leaving 22.
  EXPECT_EQ(position[0].white_pieces, 31 - 9);  // the queen is gone
  EXPECT_EQ(PositionConsistent(position[0], 1), 1);
}

TEST_F(EditTest, BadWordsAreReportedAndIgnored) {
  BoardState before = position[0];
  struct Case {
    const char* word;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"Ke9", "unrecognized square Ke9\n"},  {"Ze4", "unrecognized piece Ze4\n"},
      {"K", "unrecognized square K\n"},      {"Qe", "unrecognized square Qe\n"},
      {"Kz1", "unrecognized square Kz1\n"},  {"Ke0", "unrecognized square Ke0\n"},
      {"quit", "unrecognized square quit\n"}, {"1e4", "unrecognized piece 1e4\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The word is followed by "." so that the editor ends after it. "quit" is no way out here: its
    // q is taken as a queen and "ui" fails as a square, so the complaint is about the square.
    std::string out = RunEdit(std::string(c.word) + "\n.\n");
    EXPECT_EQ(out, c.message) << c.word;
    EXPECT_EQ(std::memcmp(position[0].board, before.board, 64), 0) << c.word;
  }
}

TEST_F(EditTest, CharactersAfterTheSquareAreIgnored) {
  RunEdit("# Ke1xyz black Ke8! .");
  EXPECT_EQ(position[0].board[E1], king);
  EXPECT_EQ(position[0].board[E8], -king);
}

TEST_F(EditTest, AnOverlongWordIsCutNotOverrun) {
  std::string overlong = "Z" + std::string(500, 'y');
  // Both long words must be used up whole. If the tail of a cut word were read again as a new
  // word, a second message would appear and the exact comparison below would fail.
  std::string out = RunEdit("# Kd4" + std::string(300, 'w') + " " + overlong + " .");
  EXPECT_EQ(position[0].board[D4], king);
  // The word shown is the part that fits a command token.
  EXPECT_EQ(out, "unrecognized piece " + overlong.substr(0, TOKEN_SIZE - 1) + "\n");
}

TEST_F(EditTest, EndOfInputEndsTheEditor) {
  wtm = 0;
  move_number = 12;
  // "white" is needed because placing would start with Black here. No "." and no line end follow
  // Kg8, yet that last word must still be carried out and the counters reset as on a normal exit.
  RunEdit("# white Kg1 black Kg8");
  EXPECT_EQ(position[0].board[G1], king);
  EXPECT_EQ(position[0].board[G8], -king);
  EXPECT_EQ(position[0].white_king, G1);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(move_number, 1);
}

TEST_F(EditTest, LeavingResetsTheGameCounters) {
  SetBoardFromText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // Stops the test if the set-up left no en-passant target, since finding zero after the edit
  // would then prove nothing.
  ASSERT_NE(position[0].enpassant_target, 0u);
  position[0].rule_50_moves = 17;
  move_number = 9;
  repetition_head = 5;
  last_move_in_book = 4;
  RunEdit("end");
  EXPECT_EQ(position[0].enpassant_target, 0u);
  EXPECT_EQ(position[0].rule_50_moves, 0);
  EXPECT_EQ(position[0].w_castle, 3);
  EXPECT_EQ(position[0].b_castle, 3);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(move_number, 1);
  EXPECT_EQ(repetition_head, 0);
  EXPECT_EQ(last_move_in_book, -100);
  // The key no longer carries the en-passant square: it is the key of the
  // same position set up without one.
  std::uint64_t edited_key = position[0].hash_key;
  // This set-up overwrites position[0], so the edited key had to be copied first. The text says
  // "w" because the editor has handed the move to White.
  SetBoardFromText("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq");
  EXPECT_EQ(edited_key, position[0].hash_key);
}

TEST_F(EditTest, TheLogGetsTheDiagramAndServerWords) {
  FILE* log = std::tmpfile();
  log_file = log;
  ics = 1;
  verbosity_level = 0;
  std::string out = RunEdit("# Ke1 c Ke8 .");
  EXPECT_EQ(out, "");
  std::string text = StreamText(log);
  const char* words[] = {"#", "Ke1", "c", "Ke8", "."};
  std::string expected;
  // Server mode echoes each word in the order read, including the closing ".", so the log must
  // begin with these five lines and the diagram can only come after them.
  for (const char* w : words) expected += std::string("edit.command:") + w + "\n";
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find("|   |   |   |   | K |   |   |   |"), std::string::npos);
  EXPECT_NE(text.find("|   |   |   |   | *K|   |   |   |"), std::string::npos);
  EXPECT_NE(text.find("         a   b   c   d   e   f   g   h"), std::string::npos);
  // The global is cleared before the stream is closed, so that later output cannot be written to a
  // closed file.
  log_file = nullptr;
  std::fclose(log);
}

TEST_F(EditTest, WithoutServerModeTheLogGetsOnlyTheDiagram) {
  FILE* log = std::tmpfile();
  log_file = log;
  // The server flag is not set in this test, unlike the one above; the edit itself is still logged
  // as a diagram.
  RunEdit("xa1 .");
  std::string text = StreamText(log);
  EXPECT_EQ(text.find("edit.command"), std::string::npos);
  EXPECT_NE(text.find("       +---+---+---+---+---+---+---+---+\n"), std::string::npos);
  log_file = nullptr;
  std::fclose(log);
}

}  // namespace
