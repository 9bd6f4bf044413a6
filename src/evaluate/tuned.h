// The evaluation's values fitted to game results, read with "tuned on".
#ifndef PELLIK_EVALUATE_TUNED_H
#define PELLIK_EVALUATE_TUNED_H

#include "evaluate/weights.h"

inline constexpr EvalWeights tuned_weights = evaluate_detail::DesignWeights();

#endif  // PELLIK_EVALUATE_TUNED_H
