// Evaluation state.
#include "evaluate/evaluate.h"

int opening = 1, middle_game = 0, end_game = 0;
