// Mates the program announces in long endings are real and are played.
// Each case is one game in one set of tables, as in a real game: the
// program searches the moves of both sides to fixed depths (White's and
// Black's results kept apart, as two players would), and every search's
// shortest mate claim is checked at once by an exhaustive search that uses
// neither the search nor its tables.  A mate in n announced for White must
// also be over within n moves.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "search/support.h"

namespace {

// The legal moves of `side` in position[ply].
std::vector<Move> LegalMoves(int ply, int side) {
  static Move buffer[MOVE_LIST_SIZE];
  const BoardState& p = position[ply];
  Move* end = GenerateMoves(ply, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, buffer);
  std::vector<Move> legal;
  for (Move* m = buffer; m < end; m++) {
    if (Captured(*m) == king) continue;
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    if (!Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) legal.push_back(*m);
  }
  return legal;
}

bool InCheck(int ply, int side) {
  const BoardState& p = position[ply];
  return Attacked(side ? p.white_king : p.black_king, ply, !side) != 0;
}

bool ForcesMate(int ply, int side, int moves);

// Whether `side`, to move in position[ply], is mated within `moves` moves
// of the opponent whatever it plays (0: it is checkmated now).
bool IsMated(int ply, int side, int moves) {
  std::vector<Move> replies = LegalMoves(ply, side);
  if (replies.empty()) return InCheck(ply, side);
  if (moves <= 0) return false;
  for (Move r : replies) {
    MakeMove(ply, r, side);
    if (!ForcesMate(ply + 1, !side, moves)) return false;
  }
  return true;
}

// Whether `side`, to move in position[ply], mates within `moves` moves
// whatever the defence: plain minimax over every legal move.
bool ForcesMate(int ply, int side, int moves) {
  if (moves <= 0) return false;
  for (Move m : LegalMoves(ply, side)) {
    MakeMove(ply, m, side);
    // The last move must give check; the others may be quiet.
    if (moves == 1 && !InCheck(ply + 1, !side)) continue;
    if (IsMated(ply + 1, !side, moves - 1)) return true;
  }
  return false;
}

// The shortest mates the reports of one search claim, in moves, with the
// root move each was reported for: a mate for the side to move at the root,
// and a mate against it after that move (0: none claimed).
int claimed_win = 0, claimed_loss = 0;
Move win_move = 0, loss_move = 0;

void CollectClaims(int, int value, int, std::uint64_t, const Variation& line) {
  if (line.path_length < 1) return;
  if (value > MATE_BOUND) {
    int n = (MATE - value + 1) / 2;
    if (!claimed_win || n < claimed_win) {
      claimed_win = n;
      win_move = line.path[1];
    }
  } else if (value < -MATE_BOUND) {
    int n = (MATE + value) / 2;
    if (!claimed_loss || n < claimed_loss) {
      claimed_loss = n;
      loss_move = line.path[1];
    }
  }
}

// Claims of mates up to this long are checked exhaustively.
constexpr int CHECKED_MATE_LENGTH = 3;

struct EndingCase {
  const char* name;
  const char* board;  // the stronger side is White and moves first
  int white_depth;    // the depth of every White search
  int black_depth;    // and of every Black search
  int moves;          // the game lasts at most this many moves
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << Quoted(c.board) << ", White at depth " << c.white_depth << ", Black at depth " << c.black_depth
       << ", at most " << c.moves << " moves";
}

class MateGameTest : public SearchTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  void TearDown() override {
    search_report = nullptr;
    SearchTest::TearDown();
  }

  // One search of the side to move in the game position, with that side's
  // own record of its last results; checks the mates it claims.
  Move Think(int depth, int& mate_score, int& search_value, int& value, std::string& text) {
    last_mate_score = mate_score;
    last_search_value = search_value;
    pv[0].path_length = pv[0].path_depth = 0;
    claimed_win = claimed_loss = 0;
    search_report = CollectClaims;
    value = SearchTo(depth);
    search_report = nullptr;
    mate_score = last_mate_score;
    search_value = last_search_value;
    Move played = pv[1].path[1];
    text = OutputMove(&played, 0, wtm);
    position[1] = position[0];
    if (claimed_win && claimed_win <= CHECKED_MATE_LENGTH) {
      MakeMove(1, win_move, wtm);
      EXPECT_TRUE(IsMated(2, !wtm, claimed_win - 1))
          << OutputMove(&win_move, 0, wtm) << " mates in no " << claimed_win;
    }
    if (claimed_loss && claimed_loss <= CHECKED_MATE_LENGTH) {
      MakeMove(1, loss_move, wtm);
      EXPECT_TRUE(ForcesMate(2, !wtm, claimed_loss))
          << OutputMove(&loss_move, 0, wtm) << " loses to no mate in " << claimed_loss;
    }
    return played;
  }
};

TEST_P(MateGameTest, AnnouncedMatesAreRealAndDelivered) {
  const EndingCase& c = GetParam();
  Setup(c.board);
  int white_mate = 0, white_value = 0, black_mate = 0, black_value = 0;
  // The last White move by which the game must be over, from the shortest
  // mate announced so far (0: none announced).
  int deadline = 0;
  for (int move = 1; move <= c.moves; move++) {
    SCOPED_TRACE("White's move " + std::to_string(move));
    int value;
    std::string text;
    Move played = Think(c.white_depth, white_mate, white_value, value, text);
    ASSERT_NE(played, 0);
    if (value > MATE_BOUND) {
      int by = move + (MATE - value + 1) / 2 - 1;
      EXPECT_TRUE(!deadline || by <= deadline)
          << text << ": mate by move " << by << ", announced by " << deadline;
      if (!deadline || by < deadline) deadline = by;
    }
    MakeMoveRoot(played, 1);
    wtm = 0;
    position[1] = position[0];
    if (LegalMoves(1, 0).empty()) {
      EXPECT_TRUE(InCheck(1, 0)) << "stalemate after " << text;
      return;
    }
    ASSERT_FALSE(deadline && move >= deadline)
        << "the mate announced for move " << deadline << " did not come";
    ASSERT_EQ(RepetitionDraw(), 0) << "drawn by rule after " << text;
    Move reply = Think(c.black_depth, black_mate, black_value, value, text);
    MakeMoveRoot(reply, 0);
    wtm = 1;
    ASSERT_EQ(RepetitionDraw(), 0) << "drawn by rule after " << text;
  }
  if (deadline) ADD_FAILURE() << "the mate announced for move " << deadline << " did not come";
}

// Games that went wrong while the table read bounds of mate scores as if
// they were counted from the root: mates claimed that were not there, and
// mates announced and then put off.
const EndingCase ending_cases[] = {
    {"QueenCornerKing", "4K3/k7/8/8/2Q5/8/8/8 w", 6, 4, 30},
    {"QueenSeventhRank", "8/6Q1/2k5/8/8/8/7K/8 w", 4, 3, 40},
    {"QueenFarKing", "1k6/6Q1/8/8/8/4K3/8/8 w", 4, 3, 40},
    {"QueenFifthRank", "8/1k6/8/7Q/5K2/8/8/8 w", 4, 3, 40},
    {"QueenBishopKnightCentre", "8/8/8/2Bk4/7Q/8/6N1/1K6 w", 6, 4, 30},
    {"QueenBishopKnightFirstRank", "8/8/8/3k4/8/8/8/2BNQK2 w", 4, 3, 30},
    {"QueenBishopKnightFirstRankDeeper", "8/8/8/3k4/8/8/8/2BNQK2 w", 6, 4, 30},
    {"MateInOneOnTheBoard", "7k/K7/8/3BN1Q1/8/8/8/8 w", 4, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Endings, MateGameTest, ::testing::ValuesIn(ending_cases), CaseName());

}  // namespace
