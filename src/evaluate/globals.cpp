// Evaluation state.
#include "evaluate/evaluate.h"

// Defines the evaluation's shared weights, score cache, counters and hash-table descriptors; both
// tables hold no memory until allocated.
int pawn_advance[8];
int pawn_value_w[64], pawn_value_b[64];

int static_eval[MAX_PLY];
int evaluations = 0;
int evaluations_hashed = 0;
int largest_positional_score = 1000;
BitBoard open_files = 0;

WeightSet weights_in_force = WeightSet::design;
EvalWeights trial_weights = design_weights;

// 2^12 = 4096 entries, mask 4095; the null pointer, not the size, marks absence.
int log_pawn_hash_table_size = 12;
int pawn_hash_table_size = 4096;
BitBoard pawn_hash_mask = 4095;
std::uint64_t* pawn_hash_table = nullptr;
std::uint32_t* pawn_hash_table_x = nullptr;
int pawn_hashes = 0;

int log_king_hash_table_size = 12;
int king_hash_table_size = 4096;
BitBoard king_hash_mask = 4095;
std::uint64_t* king_hash_table = nullptr;
int king_hashes = 0;
