// The main loop: the turn cycles of the console and server modes.
#ifndef PELLIK_DRIVER_LOOP_H
#define PELLIK_DRIVER_LOOP_H

// One turn cycle after another; never returns.
void PlayGame();
// After the program's move (already played, wtm still the program's side):
// the second move of pv[0] becomes ponder_move when it is legal for the
// opponent, and the line moves two plies on; otherwise no prediction.
void PredictReply();
// The end of a turn cycle: history counters keep 1/256 of their weight
// (shifted, so negative ones move toward -1) and killer counts restart.
void AgeHistory();

#endif  // PELLIK_DRIVER_LOOP_H
