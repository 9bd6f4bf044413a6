// Shared pieces of the move-machinery tests: setting up positions, listing
// legal moves independently of the search's move stack, walking move trees,
// and the standard perft positions with their published leaf counts.
#ifndef PELLIK_TESTS_MOVES_SUPPORT_H
#define PELLIK_TESTS_MOVES_SUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "moves/moves.h"

namespace moves_test {

// A published perft position: the four fields SetBoardFromText reads (board,
// side, castling, en passant; absent fields left out) and its leaf counts
// from depth 1 on.
struct PerftPosition {
  const char* name;
  const char* setup;
  std::vector<std::int64_t> leaves;
};
const std::vector<PerftPosition>& StandardPositions();

// Sets up position[0] (and wtm) from a description and returns the side to
// move.  Fails the current test if the description is not accepted cleanly.
int SetUpPosition(const std::string& setup);

// The four fields of a FEN line, with "-" fields dropped.
std::string SetupFromFen(const std::string& fen);

// Every pseudo-legal move of `side` in position[ply] (GenerateMoves with all
// non-own squares as target), and the legal ones among them.  Both use
// position[ply + 1] as scratch.
std::vector<Move> PseudoLegalMoves(int ply, int side, int depth = 1);
std::vector<Move> LegalMoves(int ply, int side);
bool InCheck(int ply, int side);

// Calls visit(ply, side) at every node of the legal move tree below
// position[ply], the root included, down to `depth` plies; children are made
// into position[ply + 1] and so on.
void WalkTree(int ply, int depth, int side, const std::function<void(int, int)>& visit);

// Where the shared test data lives, or "" when it is not there.
std::string DataDirectory();

// The list `generate` gives from the generators built for every x86-64
// processor.  Where the processor has the bit-count instructions the list
// from the generators built for them must be the same; the current test
// fails where it is not.
std::vector<Move> FromEachBuild(const std::function<std::vector<Move>()>& generate);

// Whether a generated list keeps the generator's order, which move ordering
// sorts stably from: castling (king side first), then knights, bishops,
// rooks, queens and the king, each from its lowest-numbered square and each
// piece's moves towards the higher-numbered squares, then pawn double steps,
// single steps and the captures towards the a-file and towards the h-file,
// each by destination, promotions queen first.  Evasions list the king's
// steps first.  "" when in order, else the first pair out of order.
std::string OutOfOrder(const std::vector<Move>& list, int side, bool evasions);

// A readable name of a move for failure messages.
std::string Describe(Move move);

}  // namespace moves_test

#endif  // PELLIK_TESTS_MOVES_SUPPORT_H
