// State of the move machinery's diagnostics.
#include "moves/moves.h"

std::int64_t total_moves = 0;
