// The game as the front ends keep it: moves in coordinates, taking moves
// back, and how a game ends by the rules.
#include "common/game.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "driver/fen.h"
#include "driver/protocol.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

std::string Fen() {
  char text[128];
  FormatFen(position[0], wtm, move_number, text, sizeof text);
  return text;
}

void Start(const char* text) {
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_TRUE(ParseFen(text, fen, error, sizeof error)) << error;
  GameFrom(fen);
}

bool Play(std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    Move move = ProtocolParseMove(text);
    if (!move) return false;
    GamePlay(move);
  }
  return true;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { GameReset(); }
  void TearDown() override { GameReset(); }
};

TEST_F(GameTest, MovesAreReadAndWrittenInCoordinates) {
  struct Case {
    const char* fen;
    const char* text;
    int piece, promotion;  // 0 when the text names no legal move
  };
  const Case cases[] = {
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", pawn, queen},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", pawn, knight},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8Q", pawn, queen},
      // A promotion needs its piece.
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", 0, 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8k", 0, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", king, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", king, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", king, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", king, 0},
      // Castling out of check is no move.
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1g1", 0, 0},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", pawn, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", pawn, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "0000", 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "z9", 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4e2e4e2e4e2e4", 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 0, 0},
  };
  for (const Case& c : cases) {
    Start(c.fen);
    Move move = ProtocolParseMove(c.text);
    if (!c.piece) {
      EXPECT_EQ(0u, move) << c.fen << " " << c.text;
      continue;
    }
    ASSERT_NE(0u, move) << c.fen << " " << c.text;
    EXPECT_EQ(c.piece, Piece(move)) << c.text;
    EXPECT_EQ(c.promotion, Promote(move)) << c.text;
  }
  // Written back in lower case, the promotion piece last.
  Start("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  Move promotion = ProtocolParseMove("b7b8r");
  EXPECT_STREQ("b7b8r", ProtocolMoveText(promotion));
  Start("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  Move castling = ProtocolParseMove("e8c8");
  EXPECT_STREQ("e8c8", ProtocolMoveText(castling));
  EXPECT_STREQ("0000", ProtocolMoveText(0));
}

TEST_F(GameTest, MovesTakenBackLeaveTheEarlierPosition) {
  const std::string start = Fen();
  ASSERT_TRUE(Play({"e2e4", "e7e5", "g1f3"}));
  const std::string after_three = Fen();
  const std::uint64_t key = position[0].hash_key;
  ASSERT_TRUE(Play({"b8c6", "f1b5"}));
  EXPECT_EQ(5, GameMovesPlayed());
  ASSERT_TRUE(GameTakeBack(2));
  EXPECT_EQ(after_three, Fen());
  EXPECT_EQ(key, position[0].hash_key);
  EXPECT_EQ(3, GameMovesPlayed());
  // More than the game holds: refused, nothing changes.
  EXPECT_FALSE(GameTakeBack(4));
  EXPECT_EQ(after_three, Fen());
  ASSERT_TRUE(GameTakeBack(3));
  EXPECT_EQ(start, Fen());
  EXPECT_FALSE(GameTakeBack(1));
  // From a set-up position the game goes back to that position.
  Start("4k3/8/8/8/8/8/4P3/4K3 b - - 7 30");
  ASSERT_TRUE(Play({"e8d7", "e2e4"}));
  ASSERT_TRUE(GameTakeBack(2));
  EXPECT_EQ("4k3/8/8/8/8/8/4P3/4K3 b - - 7 30", Fen());
}

TEST_F(GameTest, ASavedGameComesBackExactly) {
  ASSERT_TRUE(Play({"d2d4", "g8f6", "c2c4"}));
  const std::string saved = Fen();
  const int head = repetition_head;
  GameSave();
  ASSERT_TRUE(Play({"e7e6", "b1c3", "f8b4"}));
  Start("8/8/8/8/8/8/8/K6k w - - 0 1");
  GameRestore();
  EXPECT_EQ(saved, Fen());
  EXPECT_EQ(head, repetition_head);
  EXPECT_EQ(3, GameMovesPlayed());
  ASSERT_TRUE(GameTakeBack(3));
  EXPECT_EQ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Fen());
}

// How games end by the rules of chess.
TEST_F(GameTest, TheEndOfAGameIsRecognised) {
  // Fool's mate: White is mated.
  ASSERT_TRUE(Play({"f2f3", "e7e5", "g2g4"}));
  EXPECT_EQ(game_on, GameOutcome());
  ASSERT_TRUE(Play({"d8h4"}));
  EXPECT_EQ(game_checkmate, GameOutcome());
  EXPECT_EQ(1, wtm);
  // The classic stalemate of king and queen against king.
  Start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(game_stalemate, GameOutcome());
  // In check but with a way out: the game goes on.
  Start("7k/8/6K1/8/8/8/8/7Q b - - 0 1");
  EXPECT_EQ(game_on, GameOutcome());
  // The knights go out and back twice: the initial position stands for the
  // third time.
  GameReset();
  ASSERT_TRUE(Play({"g1f3", "g8f6", "f3g1", "f6g8"}));
  EXPECT_EQ(game_on, GameOutcome());
  ASSERT_TRUE(Play({"g1f3", "g8f6", "f3g1"}));
  EXPECT_EQ(game_on, GameOutcome());
  ASSERT_TRUE(Play({"f6g8"}));
  EXPECT_EQ(game_repetition, GameOutcome());
  // Fifty moves by each side without a capture or a pawn move.
  Start("8/8/8/4k3/8/8/4K3/4R3 w - - 98 80");
  ASSERT_TRUE(Play({"e2d2"}));
  EXPECT_EQ(game_on, GameOutcome());
  ASSERT_TRUE(Play({"e5d5"}));
  EXPECT_EQ(game_fifty_moves, GameOutcome());
  // A pawn move starts the count again.
  Start("8/8/8/4k3/8/8/4KP2/8 w - - 99 80");
  ASSERT_TRUE(Play({"f2f3"}));
  EXPECT_EQ(game_on, GameOutcome());
  // Nobody can mate with a lone minor piece.
  for (const char* fen : {"8/8/8/4k3/8/8/4K3/8 w - - 0 1", "8/8/8/4k3/8/8/4K3/4N3 w - - 0 1",
                          "8/8/8/4k3/8/8/4K3/4b3 b - - 0 1"}) {
    Start(fen);
    EXPECT_EQ(game_material, GameOutcome()) << fen;
  }
  for (const char* fen : {"8/8/8/4k3/8/8/4KP2/8 w - - 0 1", "8/8/8/4k3/8/8/4K3/3NN3 w - - 0 1",
                          "8/8/8/4k3/8/8/4K3/4R3 w - - 0 1"}) {
    Start(fen);
    EXPECT_EQ(game_on, GameOutcome()) << fen;
  }
}

}  // namespace
