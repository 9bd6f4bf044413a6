// The evaluation: game phase, pre-evaluation, material and piece terms, pawn
// structure, passed pawns, king safety, development and endgame knowledge.
#ifndef PELLIK_EVALUATE_EVALUATE_H
#define PELLIK_EVALUATE_EVALUATE_H

#include "board/board.h"

// Game-phase flags: exactly one is set.
extern int opening, middle_game, end_game;

#endif  // PELLIK_EVALUATE_EVALUATE_H
