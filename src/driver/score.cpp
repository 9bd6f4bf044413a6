// The "score" command (the evaluation of the game position term by term)
// and "display <piece>" (the piece-square tables).
#include "common/game.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/diagnostics.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

void OptionScore() {
  // Step 1: the game position as the root of a search, as Iterate sets it
  // up, but seen with the opponent as the root side.
  static_eval[1] = 0;
  root_wtm = !wtm;
  position[1] = position[0];
  PrepareEvaluation(wtm);
  // The pawn scores depend on the root side, which is not the one the
  // table was last filled for: start from an empty table, and empty it
  // again at the end so that the next search never meets these entries.
  ClearPawnHash();
  const BoardState& p = position[1];
  // Step 2: the terms.  Development counts only in the opening, where
  // Evaluate adds it, so that the pieces term stays what the others leave.
  const EvalWeights& weights = WeightsInForce();
  int material = WithWeightsInForce([&]<const EvalWeights & W>() { return MaterialWith<W>(p); });
  int development = opening ? EvaluateDevelopment(1) : 0;
  // Each pawn term is taken exactly when Evaluate takes it.  Without pawns
  // there is no structure to score (the pawn table's entry for the empty key
  // is no score of this position), and the mating term falls to the pieces.
  int b_passed = 0, w_passed = 0, b_weak = 0, w_weak = 0;
  int pawns = 0, passed = 0, race = 0, outside = 0;
  if (p.w_pawn | p.b_pawn) pawns = EvaluatePawns(1, &b_passed, &w_passed, &b_weak, &w_weak);
  if (b_passed | w_passed) passed = EvaluatePassedPawns(1, b_passed, w_passed);
  if ((p.white_pieces == 0 && b_passed) || (p.black_pieces == 0 && w_passed))
    race = EvaluatePassedPawnRacess(1, wtm, b_passed, w_passed);
  if (b_passed | w_passed) outside = EvaluateOutsidePassedPawns(1, b_passed, w_passed);
  int white_safety = 0, black_safety = 0;
  if (p.white_pieces > weights.safety_pieces && p.black_pieces > weights.safety_pieces) {
    white_safety = EvaluateKingSafetyW(1, p.white_king) * -((p.black_pieces >> 1) + weights.safety_offset);
    black_safety = EvaluateKingSafetyB(1, p.black_king) * ((p.white_pieces >> 1) + weights.safety_offset);
  }
  // The total for the real side to move (it decides races and the
  // opposition), turned to White's point of view.
  int total = wtm ? Evaluate(1, 1, -99999, 99999) : -Evaluate(1, 0, -99999, 99999);
  int pieces = total - material - development - pawns - passed - race - outside - white_safety - black_safety;
  // Step 3: the report.
  Print(1, "note: scores are for the white side\n");
  Print(1, "material evaluation.................%s\n", DisplayEvaluation(material));
  Print(1, "development.........................%s\n", DisplayEvaluation(development));
  Print(1, "pawn evaluation.....................%s\n", DisplayEvaluation(pawns));
  Print(1, "passed pawn evaluation..............%s\n", DisplayEvaluation(passed));
  Print(1, "passed pawn race evaluation.........%s\n", DisplayEvaluation(race));
  Print(1, "outside passed pawn evaluation......%s\n", DisplayEvaluation(outside));
  Print(1, "white king safety...................%s\n", DisplayEvaluation(white_safety));
  Print(1, "black king safety...................%s\n", DisplayEvaluation(black_safety));
  Print(1, "piece evaluation....................%s\n", DisplayEvaluation(pieces));
  Print(1, "total evaluation....................%s\n", DisplayEvaluation(total));
  ClearPawnHash();
}

void OptionDisplayPieceTables(const char* piece) {
  // The tables as they stand for the game position's phase, with the side
  // to move as the root side, as the next search will have it.
  position[1] = position[0];
  root_wtm = wtm;
  PrepareEvaluation(wtm);
  if (OptionMatch("pawn", piece)) DisplayPieceBoards(pawn_value_w, pawn_value_b);
  const EvalWeights& w = WeightsInForce();
  if (OptionMatch("knight", piece)) DisplayPieceBoards(w.knight_value_w, w.knight_value_b);
  if (OptionMatch("bishop", piece)) DisplayPieceBoards(w.bishop_value_w, w.bishop_value_b);
  if (OptionMatch("queen", piece)) DisplayPieceBoards(w.queen_value_w, w.queen_value_b);
  if (OptionMatch("king", piece)) DisplayPieceBoards(w.king_value_w, w.king_value_b);
}
