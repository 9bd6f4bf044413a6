// Move machinery: attack queries, move generation, making moves, legality
// and check tests, static exchange, and move notation.
#ifndef PELLIK_MOVES_MOVES_H
#define PELLIK_MOVES_MOVES_H

#include <cstdint>

#include "board/board.h"

// Attack queries on position[ply].
int Attack(int from, int to, int ply);
BitBoard AttacksFrom(int square, int ply, int wtm);
BitBoard AttacksTo(int square, int ply);
int Attacked(int square, int ply, int by_white);

// Generators append to `list` and return one past the last move written.
Move* GenerateMoves(int ply, int depth, int wtm, BitBoard target, int pawn_captures, Move* list);
Move* GenerateCheckEvasions(int ply, int wtm, BitBoard target, int checkers, int check_direction,
                            int king_square, Move* list);

// Making moves: position[ply + 1] is made from position[ply].  Debug builds
// check that the move fits position[ply] (its piece of `side` on the
// from-square, its capture on the to-square) and that the record made is
// consistent on the squares the move touched.
void MakeMove(int ply, Move move, int side);
// MakeMove without those checks, for the notation, which writes any move it
// is given, even one that does not fit the position (a bad table move shown
// in the log).
void MakeMoveAsGiven(int ply, Move move, int side);
// MakeMove for a caller that knows the side W and the kind K of the moving
// piece at compile time, and so needs no choice of routine: perft walks its
// lists in runs of one kind, as the generator emits them.  The same record
// as MakeMove(ply, move, W) for a move of a piece of kind K, and the same
// checks in debug builds.  Defined for every kind of piece.
template <int W, int K>
void MakeMoveOfKind(int ply, Move move);
// Every move from `m` on while they are of kind K (up to `end`), each made
// in turn into position[ply + 1] as MakeMoveOfKind makes it, so that the
// record left is that of the last; returns the first move of another kind,
// or `end`.  For perft's runs whose moves need no look at what they made.
template <int W, int K>
Move* MakeMovesOfKind(int ply, Move* m, Move* end);
// Whether MakeMove copies the record 32 bytes at a time: set at start-up
// when the processor (and the operating system) support AVX; otherwise, or
// when cleared, 16 at a time.  The records made are the same either way.
extern bool wide_record_copy;
void MakeMovePawn(int ply, int from, int to, int captured, int promotion, int side);
void MakeMoveKing(int ply, int from, int to, int side);
void MakeMoveRook(int ply, int from, int to, int side);
void MakeMoveRoot(Move move, int side);

// Legality and checks.
int ValidMove(int ply, int wtm, Move move);
int GiveCheck(int ply, int wtm, const Move* move);

// Static exchange.
int Swap(int ply, int source, int target, int wtm);
int EnPrise(int ply, int square, int side);
BitBoard SwapXray(int ply, BitBoard attackers, int from, int target);

// Notation.
Move InputMove(const char* text, int ply, int side, int silent);
Move InputMoveICS(const char* text, int ply, int side, int silent);
const char* OutputMove(const Move* move, int ply, int wtm);
const char* OutputMoveICS(const Move* move);

#endif  // PELLIK_MOVES_MOVES_H
